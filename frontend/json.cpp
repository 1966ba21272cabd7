#include "frontend/json.h"

#include <cstddef>
#include <cstdint>

#include "core/name_text.h"
#include "frontend/append_format.h"

namespace d88extract {

void appendJsonString(std::string* out, const std::string& bytes) {
  out->push_back('"');
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    const uint8_t byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
      ++i;
    } else if (byte < 0x20) {
      appendFormat(out, "\\u%04x", static_cast<unsigned>(byte));
      ++i;
    } else if (byte < 0x80) {
      out->push_back(c);
      ++i;
    } else if (const std::size_t length = utf8SequenceLength(bytes, i); length > 0) {
      out->append(bytes, i, length);
      i += length;
    } else {
      appendFormat(out, "\\\\x%02x", static_cast<unsigned>(byte));
      ++i;
    }
  }
  out->push_back('"');
}

void appendMessageArgs(std::string* out, const std::vector<MessageArg>& args) {
  out->push_back('{');
  for (std::size_t i = 0; i < args.size(); ++i) {
    const MessageArg& arg = args[i];
    if (i > 0) out->push_back(',');
    appendJsonString(out, arg.key);
    out->push_back(':');
    switch (arg.kind) {
      case MessageArg::Kind::kNumber:
        *out += std::to_string(arg.number);
        break;
      case MessageArg::Kind::kFlag:
        *out += arg.number != 0 ? "true" : "false";
        break;
      case MessageArg::Kind::kText:
        appendJsonString(out, arg.text);
        break;
      case MessageArg::Kind::kNumbers:
        out->push_back('[');
        for (std::size_t k = 0; k < arg.numbers.size(); ++k) {
          if (k > 0) out->push_back(',');
          *out += std::to_string(arg.numbers[k]);
        }
        out->push_back(']');
        break;
      case MessageArg::Kind::kTexts:
        out->push_back('[');
        for (std::size_t k = 0; k < arg.texts.size(); ++k) {
          if (k > 0) out->push_back(',');
          appendJsonString(out, arg.texts[k]);
        }
        out->push_back(']');
        break;
    }
  }
  out->push_back('}');
}

}  // namespace d88extract
