// Reading a file's tags with TagLib. The kind of file is told by its first bytes (as the media
// player tells its decoder), so a misnamed file is still read right; each kind's tags are merged
// field by field in the order the header gives. Nothing here uses TagLib's global string handlers:
// when 8-bit text is to be read as Windows-1251, the Latin-1 characters TagLib made of the bytes
// are turned back into those bytes and decoded again.
#include <sys/stat.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/sections/sections.h"
#include "platform/tracks/tracks.h"

namespace fw {

namespace {

// None means no tags of the file's own kind are read; ReadFromStream then tries only a trailing
// ID3v1 tag.
enum class Container { None, Mpeg, Flac, OggVorbis, OggOpus, OggFlac, Mp4, Wav };

constexpr unsigned kId3v2HeaderSize = 10;
constexpr unsigned kId3v2FooterFlag = 0x10;
constexpr unsigned kOggPageHeaderSize = 27;
constexpr unsigned kOggSegmentCountOffset = 26;
// The number of bytes read for detection; an Ogg packet marker must lie within them.
constexpr unsigned kHeadSize = 64;

// Data too short to hold the marker at that offset never matches.
bool StartsWith(const TagLib::ByteVector& bytes, unsigned offset, const char* marker) {
  std::size_t length = std::strlen(marker);
  if (bytes.size() < offset + length) return false;
  return std::memcmp(bytes.data() + offset, marker, length) == 0;
}

// The size of an ID3v2 tag from its header (a synch-safe integer), header and footer included.
long Id3v2TagSize(const TagLib::ByteVector& head) {
  long size = 0;
  // Bytes 6..9 hold seven bits each, with the top bit masked off. 00 00 02 01 gives (2 << 7) | 1 =
  // 257 bytes of tag body: 267 with the header, and 277 if byte 5 flags a footer.
  for (unsigned n = 6; n < kId3v2HeaderSize; ++n) {
    size = (size << 7) | (static_cast<unsigned char>(head[n]) & 0x7F);
  }
  size += kId3v2HeaderSize;
  if ((static_cast<unsigned char>(head[5]) & kId3v2FooterFlag) != 0) size += kId3v2HeaderSize;
  return size;
}

// Reads from the start and leaves the stream at an arbitrary position, so callers seek back to 0
// before TagLib reads it.
Container Detect(TagLib::IOStream& stream) {
  stream.seek(0);
  TagLib::ByteVector head = stream.readBlock(kHeadSize);
  if (head.size() >= kId3v2HeaderSize && StartsWith(head, 0, "ID3")) {
    // FLAC files sometimes carry an ID3v2 tag in front of their own marker.
    stream.seek(Id3v2TagSize(head));
    // The FLAC marker is looked for right after the tag; anything else behind an ID3v2 tag is
    // taken as MPEG audio.
    return StartsWith(stream.readBlock(4), 0, "fLaC") ? Container::Flac : Container::Mpeg;
  }
  if (StartsWith(head, 0, "fLaC")) return Container::Flac;
  if (StartsWith(head, 4, "ftyp")) return Container::Mp4;
  if (StartsWith(head, 0, "RIFF") && StartsWith(head, 8, "WAVE")) return Container::Wav;
  // MIDI is recognized only to keep it from falling through to MPEG below.
  if (StartsWith(head, 0, "MThd")) return Container::None;
  // The size test guarantees that the segment count at offset 26 exists.
  if (StartsWith(head, 0, "OggS") && head.size() > kOggSegmentCountOffset) {
    // The first packet follows the 27-byte page header and the segment table, whose length byte 26
    // gives, so one segment puts the packet at 28. A packet beyond the 64 bytes read fails every
    // StartsWith and gives None.
    unsigned packet = kOggPageHeaderSize + static_cast<unsigned char>(head[kOggSegmentCountOffset]);
    if (StartsWith(head, packet, "\x01vorbis")) return Container::OggVorbis;
    if (StartsWith(head, packet, "OpusHead")) return Container::OggOpus;
    if (StartsWith(head, packet,
                   "\x7F"
                   "FLAC"))
      return Container::OggFlac;
    return Container::None;
  }
  // MPEG audio without an ID3v2 tag (its ID3v1 or APE tag sits at the end), or ADTS AAC.
  return head.isEmpty() ? Container::None : Container::Mpeg;
}

// Which 8-bit texts a tag holds, so that they can be decoded in the caller's charset.
enum class EightBitFields { None, All, Id3v2Latin1Frames };

// Removes leading and trailing whitespace and returns the text as UTF-8.
std::string Utf8(const TagLib::String& text) {
  return text.stripWhiteSpace().to8Bit(true);
}

// Latin1 needs no byte round trip, since the characters TagLib made are already right.
std::string DecodeEightBit(const TagLib::String& text, EightBitCharset charset) {
  if (charset == EightBitCharset::Latin1) return Utf8(text);
  // The characters are the file's bytes (TagLib read them as Latin-1).
  return Cp1251ToUtf8(text.stripWhiteSpace().to8Bit(false));
}

// Only the first frame with that id decides. A frame of any other class counts as not Latin-1, so
// its text is taken as TagLib decoded it.
bool Id3v2FrameIsLatin1(const TagLib::ID3v2::Tag& tag, const char* frameId) {
  const TagLib::ID3v2::FrameList& frames = tag.frameList(frameId);
  if (frames.isEmpty()) return false;
  const TagLib::ID3v2::Frame* frame = frames.front();
  if (auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
    return text->textEncoding() == TagLib::String::Latin1;
  }
  if (auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame)) {
    return comment->textEncoding() == TagLib::String::Latin1;
  }
  return false;
}

// An ID3v1 tag at the very end of a file whose own format knows none (a WAV or M4A file some tool
// appended one to), as TagLib's tag of the same fields. Null without one.
constexpr long kId3v1Size = 128;
// The ID3v1 layout after TAG is: title, artist and album of 30 bytes each, a 4-byte year, a
// 30-byte comment and a genre byte, 128 bytes in all.
constexpr int kId3v1FieldSize = 30;
constexpr int kId3v1YearSize = 4;
// A zero at 125 and a nonzero byte at 126 mean the last two comment bytes hold a track number.
constexpr int kId3v1TrackZeroOffset = 125;
constexpr int kId3v1TrackOffset = 126;
constexpr int kId3v1GenreOffset = 127;
constexpr int kId3v1GenreCount = 148;

// A field ends at its first zero byte or at its size. Latin-1 keeps one character per byte, so
// DecodeEightBit can recover the bytes for Windows-1251.
TagLib::String Id3v1Field(const TagLib::ByteVector& tag, int offset, int size) {
  TagLib::ByteVector field = tag.mid(static_cast<unsigned>(offset), static_cast<unsigned>(size));
  int end = field.find('\0');
  if (end >= 0) field.resize(static_cast<unsigned>(end));
  return TagLib::String(field, TagLib::String::Latin1);
}

std::unique_ptr<TagLib::ID3v1::Tag> TrailingId3v1(TagLib::IOStream& stream) {
  if (stream.length() < kId3v1Size) return nullptr;
  // The tag is the last 128 bytes; without TAG at their start there is none.
  stream.seek(-kId3v1Size, TagLib::IOStream::End);
  TagLib::ByteVector bytes = stream.readBlock(kId3v1Size);
  if (bytes.size() != kId3v1Size || !StartsWith(bytes, 0, "TAG")) return nullptr;
  auto tag = std::make_unique<TagLib::ID3v1::Tag>();
  // Offsets advance field by field: title at 3, artist at 33, album at 63, year at 93 and comment
  // at 97.
  int offset = 3;
  tag->setTitle(Id3v1Field(bytes, offset, kId3v1FieldSize));
  tag->setArtist(Id3v1Field(bytes, offset += kId3v1FieldSize, kId3v1FieldSize));
  tag->setAlbum(Id3v1Field(bytes, offset += kId3v1FieldSize, kId3v1FieldSize));
  tag->setYear(Id3v1Field(bytes, offset += kId3v1FieldSize, kId3v1YearSize).toInt());
  offset += kId3v1YearSize;
  bool hasTrack = bytes[kId3v1TrackZeroOffset] == 0 && bytes[kId3v1TrackOffset] != 0;
  // With a track number, the comment is cut to 28 bytes so the track byte is not read as text.
  tag->setComment(Id3v1Field(bytes, offset, hasTrack ? kId3v1FieldSize - 2 : kId3v1FieldSize));
  if (hasTrack) tag->setTrack(static_cast<unsigned char>(bytes[kId3v1TrackOffset]));
  int genre = static_cast<unsigned char>(bytes[kId3v1GenreOffset]);
  // A genre byte of kId3v1GenreCount or more, 255 included, leaves the genre empty.
  if (genre < kId3v1GenreCount) tag->setGenre(TagLib::ID3v1::genre(genre));
  return tag;
}

// Merges several tags of one file into a TrackTags in priority order: Add is called with the
// preferred tag first, and each later tag only fills fields still empty.
class TagMerger {
 public:
  TagMerger(EightBitCharset charset, TrackTags* tags) : charset_(charset), tags_(tags) {}

  // Fills the fields still empty from one tag.
  void Add(const TagLib::Tag* tag, EightBitFields eightBit) {
    // A null or empty tag changes nothing, so callers can pass tags a file may lack.
    if (tag == nullptr || tag->isEmpty()) return;
    const auto* id3v2 = dynamic_cast<const TagLib::ID3v2::Tag*>(tag);
    auto text = [&](const TagLib::String& value, const char* frameId) {
      // A field counts as 8-bit for the whole tag with All (ID3v1 here), never with None (APE,
      // Xiph, MP4, INFO), and, for an ID3v2 tag, only where the frame behind that field is
      // Latin-1.
      bool isEightBit = eightBit == EightBitFields::All ||
                        (eightBit == EightBitFields::Id3v2Latin1Frames && id3v2 != nullptr &&
                         Id3v2FrameIsLatin1(*id3v2, frameId));
      return isEightBit ? DecodeEightBit(value, charset_) : Utf8(value);
    };
    // Fill takes a lambda, so a field already set is not decoded again.
    Fill(&tags_->title, [&] { return text(tag->title(), "TIT2"); });
    Fill(&tags_->artist, [&] { return text(tag->artist(), "TPE1"); });
    Fill(&tags_->album, [&] { return text(tag->album(), "TALB"); });
    Fill(&tags_->comment, [&] { return text(tag->comment(), "COMM"); });
    Fill(&tags_->genre, [&] { return text(tag->genre(), "TCON"); });
    // Year 0 means none, so it does not block a later tag's year.
    if (tags_->year.empty() && tag->year() != 0) tags_->year = std::to_string(tag->year());
    // Track 0 likewise means none, and a later tag's number replaces it.
    if (tags_->track == 0) tags_->track = static_cast<int>(tag->track());
  }

 private:
  template <typename Read>
  static void Fill(std::string* field, Read read) {
    if (field->empty()) *field = read();
  }

  EightBitCharset charset_;
  TrackTags* tags_;
};

// A frame factory of our own with TagLib's defaults: the shared instance can be told to report
// every frame it parses in one encoding, which would hide the Latin-1 frames.
class ReadingFrameFactory : public TagLib::ID3v2::FrameFactory {};

// One factory serves the process and is created on first use; every MPEG and FLAC reader here gets
// it in place of TagLib's shared instance.
TagLib::ID3v2::FrameFactory* FrameFactory() {
  static ReadingFrameFactory factory;
  return &factory;
}

// What a library keeps beyond the tags, from a file TagLib has read with its audio properties.
class FactsCollector {
 public:
  // With null facts every method does nothing, and Wanted tells ReadFromStream to skip the audio
  // properties and the size check.
  explicit FactsCollector(TrackFacts* facts) : facts_(facts) {}
  bool Wanted() const { return facts_ != nullptr; }

  void AddFile(const TagLib::File& file) {
    if (facts_ == nullptr) return;
    if (const TagLib::AudioProperties* audio = file.audioProperties()) {
      // A negative length from TagLib is stored as 0.
      facts_->lengthMillis = std::max(0, audio->lengthInMilliseconds());
    }
    TagLib::PropertyMap properties = file.properties();
    // Album artist and disc are filled only while empty.
    if (facts_->albumArtist.empty() && properties.contains("ALBUMARTIST")) {
      facts_->albumArtist = Utf8(properties["ALBUMARTIST"].toString());
    }
    if (facts_->disc == 0 && properties.contains("DISCNUMBER")) {
      // "1/2" counts as disc 1.
      facts_->disc = std::max(0, properties["DISCNUMBER"].front().split("/").front().toInt());
    }
  }
  void AddCover(bool present) {
    if (facts_ != nullptr && present) facts_->hasCover = true;
  }
  void SetFormat(const char* format) {
    if (facts_ != nullptr) facts_->format = format;
  }
  void TagsUnreadable() {
    if (facts_ != nullptr) facts_->tagsUnreadable = true;
  }

 private:
  TrackFacts* facts_;
};

bool HasId3v2Picture(TagLib::ID3v2::Tag* tag) {
  // Any APIC frame counts, whatever its picture type or size.
  return tag != nullptr && !tag->frameList("APIC").isEmpty();
}

// The size of the ID3v2 tag in front of the stream, 0 without one.
long LeadingId3v2Size(TagLib::IOStream& stream) {
  stream.seek(0);
  TagLib::ByteVector head = stream.readBlock(kId3v2HeaderSize);
  // Short data or no ID3 marker means there is no leading tag.
  if (head.size() < kId3v2HeaderSize || !StartsWith(head, 0, "ID3")) return 0;
  return Id3v2TagSize(head);
}

// Resets tags, detects the container and runs the matching TagLib reader, merging its tags in
// priority order. With facts given, it also fills format, length, album artist, disc and cover.
// Returns true only when some tag field was found.
bool ReadFromStream(TagLib::IOStream& stream, EightBitCharset charset, TrackTags* tags,
                    TrackFacts* facts = nullptr) {
  *tags = TrackTags{};
  if (!stream.isOpen()) return false;
  FactsCollector collector(facts);
  // Checked before any TagLib parsing: when facts are wanted, a leading ID3v2 tag larger than
  // TAG_SIZE_LIMIT marks the tags unreadable and ends the read with the format left empty.
  if (collector.Wanted() && static_cast<std::size_t>(LeadingId3v2Size(stream)) > TAG_SIZE_LIMIT) {
    collector.TagsUnreadable();
    return false;
  }
  Container container = Detect(stream);
  // Detect moved the stream, and TagLib must start at 0.
  stream.seek(0);
  TagMerger merger(charset, tags);
  // Audio properties are parsed only for facts, so plain tag reads do less work.
  const bool readProperties = collector.Wanted();
  constexpr auto kStyle = TagLib::AudioProperties::Fast;
  switch (container) {
    case Container::None:
      break;
    case Container::Mpeg: {
      TagLib::MPEG::File file(&stream, FrameFactory(), readProperties, kStyle);
      if (!file.isValid()) break;
      collector.SetFormat("mp3");
      // ID3v2 wins over APE, and APE over ID3v1.
      merger.Add(file.ID3v2Tag(), EightBitFields::Id3v2Latin1Frames);
      merger.Add(file.APETag(), EightBitFields::None);
      merger.Add(file.ID3v1Tag(), EightBitFields::All);
      collector.AddFile(file);
      collector.AddCover(HasId3v2Picture(file.ID3v2Tag()));
      break;
    }
    case Container::Flac: {
      TagLib::FLAC::File file(&stream, FrameFactory(), readProperties, kStyle);
      if (!file.isValid()) break;
      collector.SetFormat("flac");
      // A FLAC file's own Vorbis comment comes before any ID3v2 or ID3v1 tag in it.
      merger.Add(file.xiphComment(), EightBitFields::None);
      merger.Add(file.ID3v2Tag(), EightBitFields::Id3v2Latin1Frames);
      merger.Add(file.ID3v1Tag(), EightBitFields::All);
      collector.AddFile(file);
      collector.AddCover(!file.pictureList().isEmpty());
      break;
    }
    case Container::OggVorbis: {
      TagLib::Ogg::Vorbis::File file(&stream, readProperties, kStyle);
      if (!file.isValid()) break;
      collector.SetFormat("ogg");
      merger.Add(file.tag(), EightBitFields::None);
      collector.AddFile(file);
      // For Ogg, cover presence comes from pictures stored in the Vorbis comment.
      collector.AddCover(file.tag() != nullptr && !file.tag()->pictureList().isEmpty());
      break;
    }
    case Container::OggOpus: {
      TagLib::Ogg::Opus::File file(&stream, readProperties, kStyle);
      if (!file.isValid()) break;
      collector.SetFormat("opus");
      merger.Add(file.tag(), EightBitFields::None);
      collector.AddFile(file);
      collector.AddCover(file.tag() != nullptr && !file.tag()->pictureList().isEmpty());
      break;
    }
    case Container::OggFlac: {
      TagLib::Ogg::FLAC::File file(&stream, readProperties, kStyle);
      if (!file.isValid()) break;
      collector.SetFormat("flac");
      merger.Add(file.tag(), EightBitFields::None);
      collector.AddFile(file);
      break;
    }
    case Container::Mp4: {
      TagLib::MP4::File file(&stream, readProperties, kStyle);
      if (!file.isValid()) break;
      collector.SetFormat("m4a");
      merger.Add(file.tag(), EightBitFields::None);
      collector.AddFile(file);
      // An MP4 file has a cover when its tag holds a covr item.
      collector.AddCover(file.tag() != nullptr && file.tag()->contains("covr"));
      break;
    }
    case Container::Wav: {
      TagLib::RIFF::WAV::File file(&stream, readProperties, kStyle);
      if (!file.isValid()) break;
      collector.SetFormat("wav");
      // For WAV, ID3v2 comes before the RIFF INFO chunk.
      merger.Add(file.ID3v2Tag(), EightBitFields::Id3v2Latin1Frames);
      merger.Add(file.InfoTag(), EightBitFields::None);
      collector.AddFile(file);
      collector.AddCover(HasId3v2Picture(file.ID3v2Tag()));
      break;
    }
  }
  // The MPEG and FLAC readers already pick up an ID3v1 tag. For the other kinds, None included,
  // one appended at the end is read by hand, last in priority.
  if (container != Container::Mpeg && container != Container::Flac) {
    std::unique_ptr<TagLib::ID3v1::Tag> id3v1 = TrailingId3v1(stream);
    merger.Add(id3v1.get(), EightBitFields::All);
  }
  // Facts callers ignore this result and judge success by the format instead.
  return !tags->Empty();
}

// ---- Pictures ----

std::string Bytes(const TagLib::ByteVector& data) {
  return std::string(data.data(), data.size());
}

// Works in two passes: the first front cover, else the first picture with data.
std::string FrontOrFirst(const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
  for (const TagLib::FLAC::Picture* picture : pictures) {
    if (picture != nullptr && picture->type() == TagLib::FLAC::Picture::FrontCover) {
      return Bytes(picture->data());
    }
  }
  for (const TagLib::FLAC::Picture* picture : pictures) {
    if (picture != nullptr && !picture->data().isEmpty()) return Bytes(picture->data());
  }
  return {};
}

std::string Id3v2Picture(const TagLib::ID3v2::Tag* tag) {
  if (tag == nullptr) return {};
  std::string first;
  // Works in one pass: a front cover returns at once, and otherwise the first non-empty picture is
  // kept as the fallback.
  for (const TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
    const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
    if (picture == nullptr || picture->picture().isEmpty()) continue;
    if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
      return Bytes(picture->picture());
    }
    if (first.empty()) first = Bytes(picture->picture());
  }
  return first;
}

std::string XiphPicture(TagLib::Ogg::XiphComment* comment) {
  return comment != nullptr ? FrontOrFirst(comment->pictureList()) : std::string();
}

// Detects the container as ReadFromStream does and returns the raw bytes of one embedded picture,
// or nothing when there is none or the file does not parse.
std::string PictureFromStream(TagLib::IOStream& stream) {
  if (!stream.isOpen()) return {};
  Container container = Detect(stream);
  stream.seek(0);
  constexpr bool kReadProperties = false;
  switch (container) {
    case Container::Mpeg: {
      TagLib::MPEG::File file(&stream, FrameFactory(), kReadProperties);
      return file.isValid() ? Id3v2Picture(file.ID3v2Tag()) : std::string();
    }
    case Container::Flac: {
      TagLib::FLAC::File file(&stream, FrameFactory(), kReadProperties);
      if (!file.isValid()) return {};
      // FLAC looks in its own picture blocks first, then in a Vorbis comment, then in an ID3v2
      // tag.
      std::string picture = FrontOrFirst(file.pictureList());
      if (picture.empty()) picture = XiphPicture(file.xiphComment());
      if (picture.empty()) picture = Id3v2Picture(file.ID3v2Tag());
      return picture;
    }
    case Container::OggVorbis: {
      TagLib::Ogg::Vorbis::File file(&stream, kReadProperties);
      return file.isValid() ? XiphPicture(file.tag()) : std::string();
    }
    case Container::OggOpus: {
      TagLib::Ogg::Opus::File file(&stream, kReadProperties);
      return file.isValid() ? XiphPicture(file.tag()) : std::string();
    }
    case Container::OggFlac: {
      TagLib::Ogg::FLAC::File file(&stream, kReadProperties);
      return file.isValid() ? XiphPicture(file.tag()) : std::string();
    }
    case Container::Mp4: {
      TagLib::MP4::File file(&stream, kReadProperties);
      if (!file.isValid() || file.tag() == nullptr || !file.tag()->contains("covr")) return {};
      // The first cover with data is returned, whatever its image format.
      for (const TagLib::MP4::CoverArt& art : file.tag()->item("covr").toCoverArtList()) {
        if (!art.data().isEmpty()) return Bytes(art.data());
      }
      return {};
    }
    case Container::Wav: {
      TagLib::RIFF::WAV::File file(&stream, kReadProperties);
      return file.isValid() ? Id3v2Picture(file.ID3v2Tag()) : std::string();
    }
    case Container::None:
      break;
  }
  return {};
}

}  // namespace

bool TrackTags::Empty() const {
  return title.empty() && artist.empty() && album.empty() && year.empty() && comment.empty() &&
         genre.empty() && track == 0;
}

std::string TrackTags::DisplayName() const {
  if (title.empty()) return {};
  // A title alone is returned when there is no artist; with both, the result is Artist - Title. No
  // title gives an empty name, even with an artist.
  if (artist.empty()) return title;
  return artist + " - " + title;
}

// Reads the tags of the file at a phone path. When no such file exists, the path may name a track
// inside a sectioned file, whose section sets title, artist, album and track over the tags of the
// section's audio file.
bool ReadTrackTags(const char* phonePath, EightBitCharset charset, TrackTags* tags) {
  *tags = TrackTags{};
  if (phonePath == nullptr) return false;
  std::string hostPath = internal::ResolvePath(phonePath);
  if (hostPath.empty()) return false;
  // A real file that yields tags ends here.
  if (tags::ReadFromHostFile(hostPath, charset, tags)) return true;
  // A track inside a file ("….cue#3", "….m4b#12") is named by its own title, over the tags of the
  // file whose sound it is.
  FileSection section;
  SectionedFile whole;
  std::string file;
  int number = 0;
  struct stat st {};
  // A path that exists as a file had its chance above and is not reinterpreted as a track
  // reference. Otherwise the path must split into a file and a number, and that section must
  // exist.
  if (::stat(hostPath.c_str(), &st) == 0 || !SplitTrackReference(hostPath, &file, &number) ||
      !FindTrackSection(file, number, &section, &whole))
    return false;
  // Its result is not checked, since the section's own fields below may still fill the tags.
  tags::ReadFromHostFile(section.audioHostPath, charset, tags);
  if (!section.title.empty()) {
    tags->title = section.title;
  } else {
    // A track without a title of its own is told from its neighbours by its number.
    const std::size_t slash = file.rfind('/');
    // The stem drops the directory and the last extension, so /music/live.cue with number 3 gives
    // live #3. A dot at position 0 is kept, so .cue stays whole.
    std::string stem = file.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    tags->title = stem + " #" + std::to_string(section.number);
  }
  if (!section.performer.empty()) tags->artist = section.performer;
  if (!whole.title.empty()) tags->album = whole.title;
  // The section's number replaces any track number from the audio file's tags.
  tags->track = section.number;
  return !tags->Empty();
}

namespace tags {

bool ReadFromHostFile(const std::string& hostPath, EightBitCharset charset, TrackTags* tags) {
  *tags = TrackTags{};
  constexpr bool kReadOnly = true;
  // The file is opened read-only, and ReadFromStream reports a file that would not open as false.
  TagLib::FileStream stream(hostPath.c_str(), kReadOnly);
  return ReadFromStream(stream, charset, tags);
}

bool ReadFromBytes(const std::uint8_t* data, std::size_t size, EightBitCharset charset,
                   TrackTags* tags) {
  *tags = TrackTags{};
  if (data == nullptr) return false;
  // The stream reads from a ByteVector built from data; size is narrowed to unsigned, as TagLib
  // takes it.
  TagLib::ByteVector bytes(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
  TagLib::ByteVectorStream stream(bytes);
  return ReadFromStream(stream, charset, tags);
}

std::string EmbeddedPictureFromHostFile(const std::string& hostPath) {
  constexpr bool kReadOnly = true;
  TagLib::FileStream stream(hostPath.c_str(), kReadOnly);
  return PictureFromStream(stream);
}

std::string EmbeddedPictureFromBytes(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr) return {};
  TagLib::ByteVector bytes(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
  TagLib::ByteVectorStream stream(bytes);
  return PictureFromStream(stream);
}

// Success means a container TagLib parsed and named, even with no tags. An oversized ID3v2 tag or
// an unknown kind leaves the format empty and returns false.
bool ReadFactsFromHostFile(const std::string& hostPath, EightBitCharset charset,
                           TrackFacts* facts) {
  *facts = TrackFacts{};
  constexpr bool kReadOnly = true;
  TagLib::FileStream stream(hostPath.c_str(), kReadOnly);
  if (!stream.isOpen()) return false;
  ReadFromStream(stream, charset, &facts->tags, facts);
  return !facts->format.empty();
}

bool ReadFactsFromBytes(const std::uint8_t* data, std::size_t size, EightBitCharset charset,
                        TrackFacts* facts) {
  *facts = TrackFacts{};
  // Null data returns false, with the facts reset.
  if (data == nullptr) return false;
  TagLib::ByteVector bytes(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
  TagLib::ByteVectorStream stream(bytes);
  ReadFromStream(stream, charset, &facts->tags, facts);
  return !facts->format.empty();
}

}  // namespace tags

}  // namespace fw
