// The ID3v1 reader and the lines of the track-information dialog, on files the tests make.
#include "player/dialogs/track_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/program.h"
#include "tests/dialogs/dialogs_fixture.h"

namespace dialogs_test {
namespace {

// These are a test tag's fields. Leaving zeroByte at -1 keeps the tag in its ID3v1.0 form. Setting
// zeroByte to 0 makes it ID3v1.1, with track written to byte 126.
struct TagFields {
  std::string title{}, artist{}, album{}, year{}, comment{};
  int zeroByte = -1;  // byte 125: -1 leaves the comment's 30th byte there
  int track = 0;      // byte 126
  int genre = 255;    // byte 127
};

// Field bytes as they stand in a tag: the text, then zero bytes up to the field's size.
std::string Field(const std::string& text, std::size_t size) {
  // The text is cut to the field's size and padded with zero bytes. Field("Hello", 30) gives 5
  // letters and 25 zeros, while a 30-letter text gets no terminator at all.
  std::string f = text.substr(0, size);
  f.resize(size, '\0');
  return f;
}

std::string Tag(const TagFields& t) {
  // 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes. The title starts at byte 3, the artist at 33, the
  // album at 63, the year at 93, the comment runs from 97 to 126, and byte 127 is the genre.
  std::string tag = "TAG" + Field(t.title, 30) + Field(t.artist, 30) + Field(t.album, 30) +
                    Field(t.year, 4) + Field(t.comment, 30) + std::string(1, '\0');
  tag.resize(128, '\0');
  // Any zeroByte of 0 or more overwrites byte 125. Only 0 also writes the track into byte 126.
  if (t.zeroByte >= 0) tag[125] = static_cast<char>(t.zeroByte);
  if (t.zeroByte == 0) tag[126] = static_cast<char>(t.track);
  tag[127] = static_cast<char>(t.genre);
  return tag;
}

// The lines are kept in a global so a plain function can serve as the callback. LinesOf clears
// them before each build.
std::vector<std::string> recorded;
// Each line is stored as the kind's number, a colon, then the text converted from UTF-16 to UTF-8.
// The third argument is ignored.
void Record(fw::DialogLineKind kind, const fw::WideString* text, int) {
  recorded.push_back(std::to_string(static_cast<int>(kind)) + ":" + fw::Utf16ToUtf8(text->text));
}

class TrackInfoTest : public DialogsTest {
 protected:
  // The path is built as a wide phone path under drive 0 and freed after the read. The return
  // value is the reader's result: 1 for a tag, 0 for none.
  int Read(const std::string& rel, player::ID3v1Tag* tag) {
    fw::WideString* path = fw::WideAlloc(256);
    std::string phone = "0:\\" + rel;
    fw::TextToWide(path, phone.c_str(), 256);
    int valid = player::ReadID3v1(path, tag);
    fw::WideFree(path);
    return valid;
  }
  // The dialog's lines for a file's tag: "kind:text".
  std::vector<std::string> LinesOf(const TagFields& fields) {
    // With 500 filler bytes in front, the tag makes up the file's last 128 bytes.
    Write("t.mp3", std::string(500, 'x') + Tag(fields));
    player::ID3v1Tag tag;
    EXPECT_EQ(Read("t.mp3", &tag), 1);
    recorded.clear();
    player::Program().trackInfo.BuildLines(tag, Record);
    return recorded;
  }
};

TEST_F(TrackInfoTest, Version10CommentUsesAll30Bytes) {
  TagFields fields{"Song", "Band", "Record", "1999", std::string(30, 'c')};
  Write("a.mp3", std::string(1000, 'x') + Tag(fields));
  player::ID3v1Tag tag;
  ASSERT_EQ(Read("a.mp3", &tag), 1);
  EXPECT_EQ(tag.v11, 0);
  EXPECT_EQ(tag.track, 0);
  EXPECT_EQ(std::string(tag.comment, 30), std::string(30, 'c'));
  // The first line has kind 0 and empty text. After it, each field with text gives a kind-1 label
  // and a kind-3 value. The default genre, 255, adds no line.
  EXPECT_EQ(LinesOf(fields),
            (std::vector<std::string>{"0:", "1:Title", "3:Song", "1:Artist", "3:Band", "1:Album",
                                      "3:Record", "1:Year", "3:1999", "1:Comment",
                                      "3:" + std::string(30, 'c')}));
}

TEST_F(TrackInfoTest, Version11CarriesTheTrackNumber) {
  // This is an ID3v1.1 tag with track 7 and genre 0. Empty fields are skipped, and the Number and
  // Genre lines come after the Comment line.
  TagFields fields{"T", "", "", "", "short note", 0, 7, 0};
  EXPECT_EQ(LinesOf(fields),
            (std::vector<std::string>{"0:", "1:Title", "3:T", "1:Comment", "3:short note",
                                      "1:Number", "3:7", "1:Genre", "3:Blues"}));
  // Track 0 in an ID3v1.1 tag gives no number line; a 28-byte comment stops at its field.
  TagFields full{"", "", "", "", std::string(28, 'n'), 0, 0, 255};
  EXPECT_EQ(LinesOf(full),
            (std::vector<std::string>{"0:", "1:Comment", "3:" + std::string(28, 'n')}));
}

TEST_F(TrackInfoTest, FieldsWithoutTerminatorStayInsideTheirField) {
  // Byte 125 is set to 1 and the track stays 0. The year's four spaces are shown unchanged.
  TagFields fields{std::string(30, 'T'), std::string(30, 'A'), "", "    ", "end  ", 1, 0, 255};
  EXPECT_EQ(LinesOf(fields),
            (std::vector<std::string>{"0:", "1:Title", "3:" + std::string(30, 'T'), "1:Artist",
                                      "3:" + std::string(30, 'A'), "1:Year", "3:    ", "1:Comment",
                                      "3:end  "}));
}

TEST_F(TrackInfoTest, GenreLineOnlyForKnownIndexes) {
  struct Case {
    int genre;
    const char* name;  // nullptr: no genre line
  };
  // Indexes 0 to 147 have names. 148 and 255 give no genre line at all.
  const Case cases[] = {{0, "Blues"},      {17, "Rock"},   {80, "Folk"},
                        {147, "Synthpop"}, {148, nullptr}, {255, nullptr}};
  for (const Case& c : cases) {
    TagFields fields;
    fields.genre = c.genre;
    std::vector<std::string> lines = LinesOf(fields);
    if (c.name == nullptr) {
      EXPECT_EQ(lines, (std::vector<std::string>{"0:"})) << c.genre;
    } else {
      EXPECT_EQ(lines, (std::vector<std::string>{"0:", "1:Genre", std::string("3:") + c.name}))
          << c.genre;
    }
  }
}

TEST_F(TrackInfoTest, FilesWithoutTagHaveNone) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // These cover no "TAG" at all, a file shorter than 128 bytes, a tag at the start instead of the
  // end, and an empty file. Each must read as no tag, with the tag's fields cleared.
  const Case cases[] = {
      {"plain.mp3", std::string(400, 'x')},
      {"short.mp3", "TAG" + std::string(60, 'x')},  // shorter than a tag
      {"tagfirst.mp3", Tag(TagFields{"Early"}) + std::string(10, 'x')},
      {"empty.mp3", ""},
  };
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    player::ID3v1Tag tag;
    EXPECT_EQ(Read(c.name, &tag), 0) << c.name;
    EXPECT_EQ(tag.valid, 0) << c.name;
    EXPECT_EQ(tag.title[0], 0) << c.name;
  }
  player::ID3v1Tag tag;
  EXPECT_EQ(Read("missing.mp3", &tag), 0);
  // With popups on, a failed read shows "No Tags!".
  EXPECT_TRUE(PopupShown("No Tags!"));
}

TEST_F(TrackInfoTest, NoPopupWhilePopupsAreOff) {
  // Turning showPopups off silences the same popup.
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 0; });
  Write("plain.mp3", std::string(400, 'x'));
  player::ID3v1Tag tag;
  EXPECT_EQ(Read("plain.mp3", &tag), 0);
  EXPECT_FALSE(PopupShown("No Tags!"));
}

TEST_F(TrackInfoTest, ExactlyATagIsATag) {
  // A file of exactly 128 bytes is all tag, and it still counts as one.
  Write("only.mp3", Tag(TagFields{"Only"}));
  player::ID3v1Tag tag;
  EXPECT_EQ(Read("only.mp3", &tag), 1);
  char title[31];
  // At most 30 bytes are copied and then terminated, so the buffer needs 31 bytes.
  player::ID3FieldText(title, tag.title, 30);
  EXPECT_STREQ(title, "Only");
}

TEST_F(TrackInfoTest, ShowID3WithoutLineSaysNotSelected) {
  // No playlist line is under the cursor here. The run lets the popup be shown, and no dialog may
  // open.
  player::Program().trackInfo.ShowOfCursorLine();
  fw::host::RunUntilIdle();
  EXPECT_TRUE(PopupShown("Is not selected!"));
  EXPECT_NE(TopKind(), "dialog");
}

}  // namespace
}  // namespace dialogs_test
