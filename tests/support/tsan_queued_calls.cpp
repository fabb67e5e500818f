// Linked into the Qt window's test under ThreadSanitizer only. Qt is not
// built with the sanitizer: a call queued to the UI thread with
// QMetaObject::invokeMethod is handed over under a QMutex that Qt locks with
// futexes, out of the sanitizer's sight, so everything the posting thread did
// before it would look unordered with the call's run. The link sends this
// program's calls of invokeMethodImpl here (--wrap), and each call is wrapped
// in a slot object that does what the mutex does, in the sanitizer's terms:
// released by the thread that posts it, acquired before it runs or goes.
#include <sanitizer/tsan_interface.h>

#include <QObject>

namespace {

class Published final : public QtPrivate::QSlotObjectBase {
 public:
  explicit Published(QtPrivate::QSlotObjectBase* call) : QSlotObjectBase(&impl), call_(call) { __tsan_release(this); }

 private:
  static void impl(int which, QSlotObjectBase* base, QObject* receiver, void** args, bool* ret) {
    auto* self = static_cast<Published*>(base);
    __tsan_acquire(self);
    switch (which) {
      case Call:
        self->call_->call(receiver, args);
        break;
      case Compare:
        *ret = self->call_->compare(args);
        break;
      case Destroy:
        self->call_->destroyIfLastRef();
        delete self;
        break;
    }
  }

  QtPrivate::QSlotObjectBase* call_;
};

}  // namespace

// QMetaObject::invokeMethodImpl(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*):
// the linker's --wrap gives these two their names.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" bool
__real__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject* context, QtPrivate::QSlotObjectBase* call, Qt::ConnectionType type, void* ret);

extern "C" bool
__wrap__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject* context, QtPrivate::QSlotObjectBase* call, Qt::ConnectionType type, void* ret) {
  return __real__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
      context, new Published(call), type, ret);
}
// NOLINTEND(bugprone-reserved-identifier)
