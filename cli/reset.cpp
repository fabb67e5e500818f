// reset: the market document and the start script put back as they were
// before this program first changed them, from the original copies kept
// beside them; the document also when it is missing, empty or cut short,
// which is what a reset is for. A start script that has lines of the user's
// added since is replaced only with --force, as im replaces one.
#include "cli/command.h"
#include "cli/print.h"
#include "messages/messages.h"
#include "messages/told.h"

namespace cli::detail {
namespace {

using hostcfg::Code;
using textops::Text;

// What a reset finds: the document's plan and the script's, and which of
// them would change anything.
struct Plans {
  hostcfg::ResetPlan document;
  hostcfg::ScriptReset script;
  [[nodiscard]] bool document_kept() const { return document.refusal.code != Code::no_original; }
  [[nodiscard]] bool script_kept() const { return script.refusal.code != Code::no_original; }
  [[nodiscard]] bool document_changes() const { return document.refusal.ok() && !document.same; }
  [[nodiscard]] bool script_changes() const { return script.changes(); }
};

// The state as it stands, and the end of a reset that changes nothing.
int unchanged(const Command& c, bool document_loaded) {
  if (document_loaded) report_markets(c);
  report_im(c);
  return c.finish(kDone, false);
}

// The lines and the changes of what was put back (or would be), the markets
// and the IM state as the reset leaves them; the run ends with `status`.
int told_done(const Command& c, const Plans& plans, int status = kDone) {
  const bool dry = c.dry();
  if (plans.document_changes()) {
    const Text path = c.session.original_path();
    c.report.line(messages::cli::reset_done(dry, messages::shown(path)));
    c.report.change(Json{{"action", "reset"}, {"path", json_path(path)}});
  }
  if (plans.script_changes()) {
    const Text path = c.session.script_original_path();
    c.report.line(messages::cli::script_reset_done(dry, messages::shown(path)));
    c.report.change(Json{{"action", "reset"}, {"path", json_path(path)}});
  }
  if (!dry || !plans.document_changes()) {
    report_markets(c);
  } else {
    report_markets_of(c, *plans.document.as_original);
  }
  if (dry && plans.script_changes()) {
    c.report.set_im(plans.script.blocked_after);
  } else {
    report_im(c);
  }
  return c.finish(c.done(status, true), true);
}

// A dry run: whether both writes could be made.
std::optional<int> tried(const Command& c, Plans& plans) {
  if (plans.document_changes()) {
    c.session.check(plans.document);
    if (plans.document.store && !plans.document.store->ok()) return c.report.fail(plans.document.store->failure);
  }
  if (plans.script_changes()) {
    if (const hostcfg::Outcome check = c.session.check(plans.script); !check.ok()) return c.report.fail(check);
  }
  return std::nullopt;
}

// The script put back after the document: a failure now leaves the
// document's reset made, which is told as done in part.
std::optional<int> put_back_script(const Command& c, const Plans& plans) {
  if (!plans.script_changes()) return std::nullopt;
  const hostcfg::ScriptChange made = c.session.carry_out(plans.script);
  c.report.warn(made.record);
  if (made.written.ok()) return std::nullopt;
  if (!plans.document_changes()) return c.report.fail(made.written);
  c.report.error(made.written.code, messages::message(made.written, messages::Audience::command_line));
  hostcfg::ScriptReset not_put_back;
  not_put_back.same = true;
  return told_done(c, Plans{plans.document, std::move(not_put_back)}, kPartly);
}

}  // namespace

namespace {

// What ends a reset before anything is tried: nothing to put back, a copy or
// a file that cannot be used, a running terminal, a script of the user's.
std::optional<int> settled(const Command& c, const Plans& plans, bool loaded) {
  if (!plans.document_kept() && !plans.script_kept()) {
    c.report.line(messages::cli::no_original(messages::shown(c.session.original_path())));
    c.report.warn(plans.document.refusal, c.report.json());
    return unchanged(c, loaded);
  }
  if (plans.document_kept() && !plans.document.refusal.ok()) return c.report.fail(plans.document.refusal);
  if (plans.script_kept() && !plans.script.refusal.ok()) return c.report.fail(plans.script.refusal);
  if (!plans.document_changes() && !plans.script_changes()) {
    c.report.line(messages::cli::nothing_to_do());
    return unchanged(c, loaded);
  }
  if (const auto stopped = c.mind_the_terminal()) return stopped;
  if (plans.script_changes()) return c.mind_the_lines(plans.script.lost);
  return std::nullopt;
}

// The document put back; nullopt when another program changed it meanwhile
// and the reset is to be planned again.
std::optional<int> put_back_document(const Command& c, Plans& plans) {
  if (!plans.document_changes()) return kDone;
  c.session.carry_out(plans.document);
  const hostcfg::StoreOutcome& store = *plans.document.store;
  if (store.failure.code == Code::changed_meanwhile && c.may_retry()) return std::nullopt;
  c.report.warn(c.session.record(plans.document));
  if (!store.ok()) return c.report.fail(store.failure);
  return kDone;
}

}  // namespace

int reset(const Command& c) {
  c.report.member("original", json_path(c.session.original_path()));
  c.report.member("script_original", json_path(c.session.script_original_path()));
  while (true) {
    const hostcfg::Outcome loaded = c.session.load_document();
    Plans plans{c.session.plan_reset(loaded), c.session.plan_script_reset()};
    if (const auto ended = settled(c, plans, loaded.ok())) return *ended;
    if (c.dry()) {
      if (const auto failed = tried(c, plans)) return *failed;
      return told_done(c, plans);
    }
    // Tried first: a script that cannot be written stops the reset before the
    // document is put back.
    if (plans.script_changes()) {
      if (const hostcfg::Outcome check = c.session.check(plans.script); !check.ok()) return c.report.fail(check);
    }
    const auto document = put_back_document(c, plans);
    if (!document) continue;
    if (*document != kDone) return *document;
    if (const auto partly = put_back_script(c, plans)) return *partly;
    return told_done(c, plans);
  }
}

}  // namespace cli::detail
