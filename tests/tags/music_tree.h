// A small music tree for the tag tests: short tones made by the real encoders (FFmpeg's MP3, FLAC,
// Vorbis, Opus and AAC encoders), tagged by the encoders or by TagLib. ID3v2.2 tags, which no
// writer makes any more, and ID3v1 tags are put together byte by byte as the tag formats lay them
// out.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tags_test {

// Encodes a one-second 440 Hz tone into `hostPath` with FFmpeg: `codecArguments` choose the codec
// and the container ("-c:a flac"), `metadata` is "key=value" pairs for -metadata. False when
// FFmpeg failed.
bool EncodeTone(const std::string& hostPath, const std::string& codecArguments,
                const std::vector<std::pair<std::string, std::string>>& metadata = {});

enum class Id3v2Encoding { Latin1, Utf16, Utf16BigEndian, Utf8 };
// Writes an ID3v2.3 or 2.4 tag with title and artist into an MP3 file through TagLib, its text
// frames in `encoding`, removing any other tag.
bool WriteId3v2WithTagLib(const std::string& hostPath, int majorVersion, Id3v2Encoding encoding,
                          const std::string& artistUtf8, const std::string& titleUtf8);

// An ID3v2.2 tag (three-letter frames, UTF-16 text with a byte-order mark) of title and artist.
std::string Id3v22Tag(const std::string& artistUtf8, const std::string& titleUtf8);
// An ID3v1.1 tag of 8-bit title and artist (bytes as given), genre 17 ("Rock").
std::string Id3v1Tag(const std::string& artistBytes, const std::string& titleBytes);

// A playlist row's text as the player shows it with "show full names" 0: "Artist - Title" from
// the tags once the loop has read them, the file name before and without tags.
std::string ShownRow(const fw::WideString* line);

std::string ReadHostFile(const std::string& hostPath);
void WriteHostFile(const std::string& hostPath, const std::string& bytes);

}  // namespace tags_test
