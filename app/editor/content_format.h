// The layout of the content files as the project writes them (the indentation a file already
// has, ", " and ": " separators, numbers in their shortest exact form with ".0" on whole
// floats), and writing a file so that a failure leaves the old one whole.
//
//   const FileStyle style = DetectStyle(text);          // as the file was written
//   std::string out = FormatContent(json, style);        // byte for byte the same when unchanged
//   if (std::string why = WriteFileSafely(path, out); !why.empty()) ...
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/registry.h"

namespace editor {

using engine::Json;

struct FileStyle {
  int indent = 1;
  bool finalNewline = false;
  // Characters outside ASCII written as they are (UTF-8) rather than as \u escapes.
  bool rawUnicode = false;
};

// The style of a file's text; the shipped levels' style for a text without indented lines.
FileStyle DetectStyle(std::string_view text);

// The JSON text of a value in that style.
std::string FormatContent(const Json& value, const FileStyle& style);

// Writes the text to a new file beside `file`, flushes it to the disk and renames it over
// `file`; on any failure `file` is left as it was and the reason is returned (empty: written).
std::string WriteFileSafely(const std::filesystem::path& file, std::string_view text);

// The whole file as text; `ok` false when it cannot be read.
std::string ReadFileText(const std::filesystem::path& file, bool& ok);

// A JSON file and its style, or nullopt with the reason in `why` ("FILE: what is wrong").
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, std::string& why,
                                 FileStyle* style = nullptr);

}  // namespace editor
