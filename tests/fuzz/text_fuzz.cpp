// The text conversions: UTF-8 (strict, with replacement), the phone's 8-bit code page, UTF-16 and
// WideString with its capacity. Besides running clean under the sanitizers, the conversions must
// keep what they promise: valid UTF-8 survives a trip through UTF-16, every 8-bit byte but the
// unassigned one survives a trip through UTF-8, output is valid UTF-8, and nothing passes a
// capacity or a buffer's size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

constexpr unsigned char kUnassignedCp1251 = 0x98;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "text conversion broke its promise: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string zeroEnded = bytes.c_str();  // what a C string of the bytes holds

  // UTF-8 and UTF-16.
  const std::u16string utf16 = fw::Utf8ToUtf16(bytes);
  const std::string back = fw::Utf16ToUtf8(utf16);
  Check(fw::IsValidUtf8(back) || back.find('\0') != std::string::npos, "UTF-16 gave bad UTF-8");
  if (fw::IsValidUtf8(bytes)) Check(back == bytes, "valid UTF-8 changed through UTF-16");
  // Any 16-bit units (lone surrogates included) give valid UTF-8.
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);
  const std::string fromUnits = fw::Utf16ToUtf8(units);
  Check(fw::IsValidUtf8(fromUnits) || fromUnits.find('\0') != std::string::npos,
        "UTF-16 units gave bad UTF-8");

  // The 8-bit code page.
  const std::string utf8 = fw::Cp1251ToUtf8(zeroEnded);
  Check(fw::IsValidUtf8(utf8), "the code page gave bad UTF-8");
  if (zeroEnded.find(static_cast<char>(kUnassignedCp1251)) == std::string::npos)
    Check(fw::Utf8ToCp1251(utf8) == zeroEnded, "8-bit text changed through UTF-8");
  fw::Utf8ToCp1251(bytes);
  const std::string eightBit = fw::internal::EightBitToUtf8(zeroEnded);
  Check(fw::IsValidUtf8(eightBit), "an 8-bit path gave bad UTF-8");

  // WideString: capacities and buffer sizes from the input's first bytes.
  const int capacity = size > 0 ? data[0] : 0;
  const std::size_t bufferSize = size > 1 ? data[1] : 0;
  fw::WideString* wide = fw::WideAlloc(capacity);
  fw::Utf8ToWide(wide, zeroEnded.c_str(), 1 << 16);
  Check(fw::WideLength(wide) <= capacity, "UTF-8 passed a WideString's capacity");
  std::vector<char> buffer(bufferSize + 1, '\x7F');
  const int utf8Length = fw::WideToUtf8(buffer.data(), bufferSize, wide);
  Check(buffer[bufferSize] == '\x7F', "WideToUtf8 wrote past its buffer");
  Check(bufferSize == 0 || (utf8Length >= 0 && static_cast<std::size_t>(utf8Length) < bufferSize &&
                            buffer[static_cast<std::size_t>(utf8Length)] == 0),
        "WideToUtf8 left its text unterminated");
  Check(fw::Utf8Length(wide) >= utf8Length, "Utf8Length is short");
  fw::TextToWide(wide, zeroEnded.c_str(), capacity);
  Check(fw::WideLength(wide) <= capacity, "8-bit text passed a WideString's capacity");
  const int textLength = fw::WideToText(buffer.data(), bufferSize, wide);
  Check(buffer[bufferSize] == '\x7F', "WideToText wrote past its buffer");
  Check(bufferSize == 0 || static_cast<std::size_t>(textLength) < bufferSize,
        "WideToText passed its buffer");
  fw::WideString* formatted = fw::WideAlloc(capacity);
  fw::WideFormat(formatted, "%t|%s|%w|%i", zeroEnded.c_str(), zeroEnded.c_str(), wide, capacity);
  Check(fw::WideLength(formatted) <= capacity, "WideFormat passed a WideString's capacity");
  fw::WideFree(formatted);
  fw::WideFree(wide);

  // printf into a fixed buffer.
  std::vector<char> small(bufferSize + 1, '\x7F');
  fw::FormatText(small.data(), bufferSize, "%s%s", zeroEnded.c_str(), zeroEnded.c_str());
  Check(small[bufferSize] == '\x7F', "FormatText wrote past its buffer");
  return 0;
}
