/*
 * Turns JSON values into text laid out like an existing file, and reads and replaces files.
 * DetectStyle takes the layout from the old text, and FormatContent passes it down a recursive
 * writer that has its own helpers for strings and floats. WriteFileSafely knows nothing of JSON:
 * it takes finished text and swaps it in through a temporary file. Read and write failures come
 * back as a flag or a reason.
 */
#include "app/editor/content_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace editor {

namespace {

// The shortest digits that read back as the same double, laid out as the content files have
// them: plain up to 16 digits before the point, "1e-05" style beyond, ".0" on whole numbers.
std::string FormatFloat(double v) {
  // Negative zero compares equal to 0, so the sign bit is asked to keep its minus.
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char buf[64];
  // Scientific form makes digits and exponent easy to split: 1234.5 comes out as "1.2345e+03",
  // which gives the digits "12345" and the exponent 3.
  const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<size_t>(result.ptr - buf));
  const size_t e = text.find('e');
  std::string sign, digits;
  for (char c : text.substr(0, e)) {
    if (c == '-')
      sign = "-";
    else if (c != '.')
      digits += c;
  }
  int exponent = 0;
  std::string_view exp = text.substr(e + 1);
  if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  const int n = static_cast<int>(digits.size());
  if (exponent >= -4 && exponent < 16) {
    // `point` is how many digits stand before the decimal point. 0.00025 has digits "25" and point
    // -3, so three zeros follow "0.". 1500 has digits "15" and point 4, so two zeros and ".0" are
    // added. 12.5 has point 2 and is cut inside "125".
    const int point = exponent + 1;
    if (point <= 0) return sign + "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    if (point >= n) return sign + digits + std::string(static_cast<size_t>(point - n), '0') + ".0";
    return sign + digits.substr(0, static_cast<size_t>(point)) + "." +
           digits.substr(static_cast<size_t>(point));
  }
  std::string out = sign + digits.substr(0, 1);
  if (n > 1) out += "." + digits.substr(1);
  const int magnitude = exponent < 0 ? -exponent : exponent;
  out += exponent < 0 ? "e-" : "e+";
  // The exponent has at least two digits, but larger ones keep their length, as in "1.5e+300".
  if (magnitude < 10) out += "0";
  return out + std::to_string(magnitude);
}

// Writes one 16-bit unit; a code point above 0xffff has to be split by the caller, or its upper
// bits are lost.
void AppendEscape(std::string& out, unsigned code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u%04x", code & 0xffffu);
  out += buf;
}

void AppendString(std::string& out, const std::string& s, bool rawUnicode) {
  out += '"';
  for (size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // below.
    const auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      default:
        break;
    }
    // JSON forbids raw control characters, so those without a short form are escaped in either
    // style. From 0x7f up, rawUnicode decides.
    if (c < 0x20) {
      AppendEscape(out, c);
    } else if (c < 0x7f || (rawUnicode && c >= 0x7f)) {
      out += static_cast<char>(c);
    } else if (c == 0x7f) {
      AppendEscape(out, c);
    } else {
      // One UTF-8 sequence as its code point; beyond the first plane as a surrogate pair.
      const int length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
      unsigned code = c & (0x3fu >> (length - 1));
      for (int k = 1; k < length && i + 1 < s.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(s[++i]) & 0x3fu);
      if (code >= 0x10000) {
        code -= 0x10000;
        AppendEscape(out, 0xd800 + (code >> 10));
        AppendEscape(out, 0xdc00 + (code & 0x3ff));
      } else {
        AppendEscape(out, code);
      }
    }
  }
  out += '"';
}

// Writes from the current position without a leading newline; the enclosing container has already
// placed it. `depth` is the value's own level: its items are indented one level more, and its
// closing bracket returns to `depth`.
void Append(std::string& out, const Json& v, const FileStyle& style, int depth) {
  const auto newline = [&](int level) {
    out += '\n';
    out.append(static_cast<size_t>(level * style.indent), ' ');
  };
  switch (v.type()) {
    case Json::value_t::object: {
      if (v.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, value] : v.items()) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        AppendString(out, key, style.rawUnicode);
        out += ": ";
        Append(out, value, style, depth + 1);
      }
      newline(depth);
      out += '}';
      return;
    }
    case Json::value_t::array: {
      if (v.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) out += ',';
        newline(depth + 1);
        Append(out, v[i], style, depth + 1);
      }
      newline(depth);
      out += ']';
      return;
    }
    case Json::value_t::string:
      AppendString(out, v.get_ref<const std::string&>(), style.rawUnicode);
      return;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(v.get<int64_t>());
      return;
    // Unsigned numbers need their own case, as the upper half of their range does not fit int64_t.
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<uint64_t>());
      return;
    case Json::value_t::number_float:
      out += FormatFloat(v.get<double>());
      return;
    default:
      out += "null";
      return;
  }
}

}  // namespace

FileStyle DetectStyle(std::string_view text) {
  FileStyle style;
  // The first line that begins with spaces sets the width of one level, so deeper lines play no
  // part. Tabs are not counted.
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    size_t spaces = 0;
    while (at + 1 + spaces < text.size() && text[at + 1 + spaces] == ' ') ++spaces;
    if (spaces > 0) {
      style.indent = static_cast<int>(spaces);
      break;
    }
  }
  style.finalNewline = !text.empty() && text.back() == '\n';
  // One byte outside ASCII is enough: a text that mixes raw characters and escapes is treated as
  // raw.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) {
      style.rawUnicode = true;
      break;
    }
  return style;
}

std::string FormatContent(const Json& value, const FileStyle& style) {
  std::string out;
  Append(out, value, style, 0);
  if (style.finalNewline) out += '\n';
  return out;
}

std::string ReadFileText(const std::filesystem::path& file, bool& ok) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // `in` is tested rather than `text`, because inserting an empty file sets the fail bit on
  // `text`, and an empty file counts as read.
  ok = static_cast<bool>(in);
  return text.str();
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& file, std::string& why,
                                 FileStyle* style) {
  bool ok = false;
  const std::string text = ReadFileText(file, ok);
  if (!ok) {
    why = "cannot read " + file.string();
    return std::nullopt;
  }
  // The style is set before parsing, so the caller gets it even when the text turns out not to be
  // JSON.
  if (style) *style = DetectStyle(text);
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // nlohmann's texts begin "[json.exception.parse_error.101] ".
    std::string what = e.what();
    if (const size_t at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    why = file.string() + ": " + what;
    return std::nullopt;
  }
}

std::string WriteFileSafely(const std::filesystem::path& file, std::string_view text) {
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  // The temporary file lies in the target's folder because a rename cannot cross file systems; the
  // process id keeps two running programs apart.
  const std::filesystem::path temp =
      dir / ("." + file.filename().string() + ".new-" + std::to_string(::getpid()));
  // A file already standing keeps its permissions; a new one gets the usual 0644.
  struct stat old {};
  const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  // O_EXCL fails if the name is already taken, so the unlinks below remove only a file this call
  // created.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return "cannot create " + temp.string() + ": " + std::strerror(errno);
  const auto fail = [&](const std::string& what) {
    // The message is built first, since close and unlink may overwrite errno.
    const std::string why = what + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return why;
  };
  // A write may take fewer bytes than asked, so the loop goes on from `done`; a call interrupted
  // by a signal is tried again.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write " + temp.string());
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd) != 0) return fail("cannot flush " + temp.string());
  // close can still report a write error. It does not go through `fail`, which would close the
  // descriptor a second time.
  if (::close(fd) != 0) {
    const std::string why = "cannot close " + temp.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return why;
  }
  // The rename swaps the file in one step, so a reader finds either the whole old text or the
  // whole new one.
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string why = "cannot rename over " + file.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return why;
  }
  // The rename itself reaches the disk with the folder's entry.
  if (const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

}  // namespace editor
