// The command line's words in the language it speaks
// (messages::cli::speaks_chinese).
#pragma once

#include <initializer_list>
#include <string_view>

#include "messages/messages.h"
#include "textops/text.h"

namespace messages::cli {

// The English words, or the Chinese ones for a user who reads Chinese.
inline textops::Text say(std::initializer_list<std::string_view> english,
                         std::initializer_list<std::string_view> chinese) {
  return textops::text_join(speaks_chinese() ? chinese : english);
}

}  // namespace messages::cli
