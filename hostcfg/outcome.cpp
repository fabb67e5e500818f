#include "hostcfg/outcome.h"

namespace hostcfg {

Outcome write_failure(Code otherwise, const platform::WriteResult& result, textops::Text path) {
  Outcome outcome = failure(otherwise, result.error, std::move(path));
  outcome.step = result.step;
  if (result.error == platform::file_errc::busy) {
    outcome.code = Code::busy;
  } else if (result.error == std::make_error_code(std::errc::operation_canceled)) {
    outcome.code = Code::interrupted;
  }
  return outcome;
}

bool readable_later(const Outcome& outcome) {
  switch (outcome.code) {
    case Code::document_in_use:
    case Code::busy:
      return true;
    case Code::document_unreadable:
    case Code::interrupted_write: {
      const platform::FailureKind why = platform::failure_kind(outcome.reason);
      return why == platform::FailureKind::in_use || why == platform::FailureKind::denied;
    }
    default:
      return false;
  }
}

}  // namespace hostcfg
