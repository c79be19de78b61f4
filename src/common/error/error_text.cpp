/*
 * Turns errors into lines for the log. FormatErrorChain walks from the head through the causes,
 * and FormatErrorRecord gives each record a first line with code and text, then lines for its
 * location and fields. Texts and field values are escaped, and their line breaks are then turned
 * into prefixed lines, so they stay within the block of their record.
 */
#include "common/error/error_text.h"

#include "common/messages.h"
#include "common/text/numbers.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"

namespace Common {
namespace {

constexpr StringView kLinePrefix = u"\n| ";
// The line prefix that starts a cause follows directly, which leaves a line with a lone "|"
// between two records.
constexpr StringView kRecordSeparator = u"\n|";
constexpr StringView kLabelSeparator = u": ";

String Line(StringView label, StringView value) {
  // The break comes first, so lines can be appended to a running text and none is left open at the
  // end.
  return String(kLinePrefix).append(label).append(kLabelSeparator).append(value);
}

String Line(const MessageKey& label, std::string_view value) {
  return Line(Localized(label), WidenToString(value));
}

std::string FileAndLine(const LineTag& where) {
  return std::string(where.file) + ':' + FormatDecimalU64(where.line);
}

// Texts and fields may hold what a caller sent. A line break of theirs becomes a continuation line.
String ShownText(StringView text) { return EscapeForLog(text, /*keepLineBreaks=*/true); }

// A narrow field is escaped as the bytes that it holds, as a log line shows them, before it becomes
// UTF-16.
String ShownField(std::string_view name, const Error& record) {
  // The getters return null for a field of another type, so trying them in turn finds the type.
  // What remains is a number.
  if (const char16_t* wide = record.GetWideString(name)) return ShownText(wide);
  if (const char* narrow = record.GetString(name)) {
    return ToUtf16String(EscapeForLog(narrow, /*keepLineBreaks=*/true));
  }
  // Shown as unsigned hex, so -1 appears as sixteen f digits.
  return WidenToString(FormatHexU64(record.GetNumber(name)));
}

}  // namespace

String FormatErrorChain(const Error& error) {
  if (error.IsSuccess()) return String(Localized(NoErrorTextKey));
  String text = FormatErrorRecord(error, /*isHead=*/true);
  // The cause of the last record is a success, which ends the loop.
  for (Error cause = error.GetCause(); cause.IsFailure(); cause = cause.GetCause()) {
    text.append(kRecordSeparator).append(FormatErrorRecord(cause, /*isHead=*/false));
  }
  return text;
}

String FormatErrorRecord(const Error& record, bool isHead) {
  String text = isHead ? String(Localized(ErrorLabelKey))
                       : String(kLinePrefix).append(Localized(CauseLabelKey));
  text += u' ' + WidenToString(FormatHexU64(record.GetCode()));
  if (const String message = record.GetText(); !message.empty()) {
    // ShownText keeps line breaks, so the indenting still finds them.
    text.append(kLabelSeparator).append(IndentContinuationLines(ShownText(message)));
  }

  const LineTag where = record.GetLineTag();
  // The tag is written even when it is 0; file and function only when present.
  text += Line(LineTagLabelKey, FormatHexU64(where.tag));
  if (where.file != nullptr) text += Line(FileLabelKey, FileAndLine(where));
  if (where.function != nullptr) text += Line(FunctionLabelKey, where.function);
  for (const std::string_view name : record.ListFieldNames()) {
    text += FormatErrorField(name, record);
  }
  return text;
}

String FormatErrorField(std::string_view name, const Error& record) {
  return Line(WidenToString(name), IndentContinuationLines(ShownField(name, record)));
}

String IndentContinuationLines(StringView text) {
  String indented;
  for (const char16_t unit : text) {
    if (unit == u'\n') {
      // A break at the very end therefore leaves a last line with the prefix alone.
      indented += kLinePrefix;
    } else {
      indented += unit;
    }
  }
  return indented;
}

std::string FormatLineTag(const LineTag& where) {
  std::string text = FormatHexU64(where.tag);
  if (where.file != nullptr) text.append(", ").append(FileAndLine(where));
  if (where.function != nullptr) text.append(", ").append(where.function);
  return text;
}

}  // namespace Common
