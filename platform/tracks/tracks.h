// What the platform knows about music files beyond playing them: which file endings it plays (one
// table, read by the programs' file lists and by the desktop host's media-controls service) and
// the tags a file carries.
//
// Tags are read with TagLib: ID3v2.2 to 2.4 in every text encoding, ID3v1, Vorbis comments (Ogg
// Vorbis, Opus, FLAC), MP4 atoms and the tags of WAV files. Everything comes back as UTF-8. 8-bit
// tag text (ID3v1, and ID3v2 frames marked Latin-1) is Latin-1 as the tag format says, unless the
// caller asks for Windows-1251, which files tagged on Russian phones use. Reading keeps no state
// between calls and touches no global TagLib setting, so it may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// ---- Playable endings ---------------------------------------------------------------------------

// One ending a decoder plays; the rows stand in the media player's table of decoders.
struct PlayableFormat {
  const char* ending;     // lower case, without the dot ("flac")
  const char* mimeType;   // the type a desktop announces for it ("audio/flac")
  bool nameTail = false;  // also matched as a name's last characters, without a dot
};
// Every ending the media player plays, each once, decoder by decoder.
std::vector<PlayableFormat> PlayableFormats();
// True when the media player plays a file of this name: its ending (after the last dot, any case)
// is in PlayableFormats(). The four endings phones always had (mp3, wav, aac, mid) also count
// when they are only the last three characters of the name, as they always did.
bool IsPlayableName(std::string_view name);

// ---- Tags ---------------------------------------------------------------------------------------

enum class EightBitCharset { Latin1, Windows1251 };

// A file's tags as UTF-8, empty fields where the file has none. When a file carries several kinds
// of tag, each field comes from the first kind that has it: ID3v2, then APE, then ID3v1 for MPEG
// files; the Vorbis comment, then ID3v2, then ID3v1 for FLAC.
struct TrackTags {
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  std::string comment;
  std::string genre;
  int track = 0;  // 0 when the tag has no track number

  bool Empty() const;
  // "Artist - Title" when both are known, the title alone without an artist, else empty.
  std::string DisplayName() const;
};

// The tags of the file at a phone path ("1:\Album\01.flac"). False (and empty tags) when the file
// is missing, is of a kind that carries no tags, or has no tag at all.
bool ReadTrackTags(const char* phonePath, EightBitCharset charset, TrackTags* tags);

// What a music library keeps of a file beyond its tags: the album artist, the disc number, the
// length and whether a picture (a cover) is embedded. Read only when asked, as it costs a look at
// the audio stream.
struct TrackFacts {
  TrackTags tags;
  std::string albumArtist;
  int disc = 0;          // 0 when the tag has no disc number
  int lengthMillis = 0;  // 0 when unknown; from the stream's headers, which may be wrong
  bool hasCover = false;
  std::string format;  // "mp3", "flac", "ogg", "opus", "m4a", "wav", or empty when unknown
  // The file's tags were not read: they are larger than TAG_SIZE_LIMIT, or the file is damaged.
  bool tagsUnreadable = false;
};
// Tags larger than this are not read into memory at all.
constexpr std::size_t TAG_SIZE_LIMIT = 16u << 20;

namespace tags {
// The same for a host path, and for a file's whole content in memory (for fuzzing: any bytes are
// safe to hand in).
bool ReadFromHostFile(const std::string& hostPath, EightBitCharset charset, TrackTags* tags);
bool ReadFromBytes(const std::uint8_t* data, std::size_t size, EightBitCharset charset,
                   TrackTags* tags);

// The picture a music file carries, as its encoded bytes (JPEG or PNG as stored): the front
// cover of ID3v2 (APIC frames), FLAC picture blocks, Vorbis and Opus comments
// (METADATA_BLOCK_PICTURE) or an MP4 "covr" atom, else the first picture there is. Empty when the
// file has none or cannot be read.
std::string EmbeddedPictureFromHostFile(const std::string& hostPath);
std::string EmbeddedPictureFromBytes(const std::uint8_t* data, std::size_t size);
// A file's tags and facts, for a host path and for bytes in memory. False when the file could
// not be opened or is of no kind the media player knows (facts then hold what could be read).
bool ReadFactsFromHostFile(const std::string& hostPath, EightBitCharset charset, TrackFacts* facts);
bool ReadFactsFromBytes(const std::uint8_t* data, std::size_t size, EightBitCharset charset,
                        TrackFacts* facts);
}  // namespace tags

}  // namespace fw
