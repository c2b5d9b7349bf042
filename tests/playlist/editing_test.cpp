// Editing the current playlist: delete, move up and down with wrapping, duplicate, move to the
// neighbouring playlists; the cursor stays on the handled line and the played line on its track.
#include "player/entry.h"
#include "player/program.h"
#include "tests/playlist/playlist_fixture.h"

using player::Program;

namespace playlist_test {
namespace {

using Lines_t = std::vector<std::string>;

// Fixture for editing tests. It works on the current playlist through the player's own DeleteLine
// and MoveLine* entry points, so each test checks what those calls leave behind.
class Editing : public PhoneFixture {
 protected:
  // Playlist 0 current and played with lines X, Y, Z (or the given ones).
  void Fill(const Lines_t& lines = {"X", "Y", "Z"}, int cursor = 1, int played = 0) {
    // The lines go in before the marks so the cursor and played positions point at lines that
    // already exist.
    Add(lines);
    // The cursor and the played mark are always set on playlist 0, whichever playlist is current,
    // so tests that use another playlist make 0 current before calling Fill.
    Program().playlists.SetCursor(0, cursor);
    // A played value of 0 marks no line as played; the delete and move-away cases below expect 0
    // after the played line is gone.
    Program().playlists.MarkPlayed(0, played);
  }
  // The played line's text, so that a test checks the track and not only the number.
  static std::string PlayedText() { return Text(player::Program().playlists.PlayedLineText()); }
};

// One delete scenario on X, Y, Z: the cursor and played line before, then the lines and both
// positions after. Positions are 1-based.
struct DeleteCase {
  int cursor;
  int played;
  Lines_t after;
  int cursorAfter;
  int playedAfter;
};

TEST_F(Editing, DeleteLine) {
  // Worked case {1, 3}: deleting X leaves Y, Z, so the played Z shifts from 3 to 2. Case {3, 3}:
  // deleting the played Z clears the mark to 0, and the cursor falls back from 3 to the new last
  // line, 2.
  const DeleteCase cases[] = {
      {2, 0, {"X", "Z"}, 2, 0}, {3, 0, {"X", "Y"}, 2, 0}, {1, 3, {"Y", "Z"}, 1, 2},
      {3, 3, {"X", "Y"}, 2, 0}, {2, 1, {"X", "Z"}, 2, 1},
  };
  for (const DeleteCase& c : cases) {
    // Each case starts from a cleared state so one case's playlist cannot leak into the next.
    player::ResetPlaylistState();
    Fill({"X", "Y", "Z"}, c.cursor, c.played);
    player::DeleteLine();
    // The cursor/played pair is streamed into the failure message to name the case that failed.
    EXPECT_EQ(Lines(0), c.after) << c.cursor << "/" << c.played;
    EXPECT_EQ(Program().playlists.Cursor(0), c.cursorAfter) << c.cursor << "/" << c.played;
    EXPECT_EQ(Program().playlists.PlayedLine(0), c.playedAfter) << c.cursor << "/" << c.played;
  }
}

TEST_F(Editing, DeletingTheOnlyLineAndDeletingNothing) {
  Fill({"X"}, 1);
  player::DeleteLine();
  EXPECT_EQ(Program().playlists.LineCount(0), 0);
  // After the only line is deleted the cursor stays at 1 and points at nothing, so Line(0, 1) is
  // null.
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  EXPECT_EQ(Program().playlists.Line(0, 1), nullptr);
  player::DeleteLine();  // empty: nothing
  EXPECT_EQ(Program().playlists.LineCount(0), 0);
  // On an empty playlist every move is a no-op. Moving right must neither create a line in
  // playlist 1 nor switch the current playlist.
  player::MoveLineUp();
  player::MoveLineDown();
  player::MoveLineRight();
  EXPECT_EQ(Program().playlists.LineCount(0), 0);
  EXPECT_EQ(Program().playlists.LineCount(1), 0);
  EXPECT_EQ(Program().playlists.Current(), 0);
}

TEST_F(Editing, MovesWrapAtTheEnds) {
  Fill({"X", "Y", "Z"}, 1);
  // The move is a rotation, not a swap at the edge: X leaves the top and goes to the bottom, Y and
  // Z shift up one, and the cursor follows X to 3.
  player::MoveLineUp();
  EXPECT_EQ(Lines(0), (Lines_t{"Y", "Z", "X"}));
  EXPECT_EQ(Program().playlists.Cursor(0), 3);

  player::ResetPlaylistState();
  Fill({"X", "Y", "Z"}, 3);
  // Mirror of the case above: Z leaves the bottom for the top, X and Y shift down, and the cursor
  // follows Z to 1.
  player::MoveLineDown();
  EXPECT_EQ(Lines(0), (Lines_t{"Z", "X", "Y"}));
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
}

TEST_F(Editing, PlayedLineFollowsItsTrack) {
  struct Case {
    void (*op)();
    int cursor;
    int played;
    Lines_t after;
    int cursorAfter;
  };
  // Each case records the played track's text before the move and compares it after. For
  // {MoveLineUp, 1, 3}, X wraps to the end, so the played Z moves from 3 to 2 and its text is
  // still Z.
  const Case cases[] = {
      {player::MoveLineUp, 2, 1, {"Y", "X", "Z"}, 1},
      {player::MoveLineUp, 2, 2, {"Y", "X", "Z"}, 1},
      {player::MoveLineUp, 1, 1, {"Y", "Z", "X"}, 3},
      {player::MoveLineUp, 1, 3, {"Y", "Z", "X"}, 3},
      {player::MoveLineDown, 2, 3, {"X", "Z", "Y"}, 3},
      {player::MoveLineDown, 3, 3, {"Z", "X", "Y"}, 1},
      {player::MoveLineDown, 3, 1, {"Z", "X", "Y"}, 1},
      {player::MoveLineDown, 1, 3, {"Y", "X", "Z"}, 2},
  };
  for (const Case& c : cases) {
    player::ResetPlaylistState();
    Fill({"X", "Y", "Z"}, c.cursor, c.played);
    std::string track = PlayedText();
    c.op();
    EXPECT_EQ(Lines(0), c.after);
    EXPECT_EQ(Program().playlists.Cursor(0), c.cursorAfter);
    EXPECT_EQ(PlayedText(), track) << "cursor " << c.cursor << " played " << c.played;
  }
}

TEST_F(Editing, OneLineMovesChangeNothing) {
  Fill({"X"}, 1, 1);
  player::MoveLineUp();
  player::MoveLineDown();
  EXPECT_EQ(Lines(0), Lines_t{"X"});
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 1);
}

TEST_F(Editing, CopyFlagDuplicatesOnce) {
  // Both directions are expected to duplicate the same way. The copy goes below the cursor line
  // and the cursor stays on the original at 1.
  for (void (*op)() : {player::MoveLineDown, player::MoveLineUp}) {
    player::ResetPlaylistState();
    Fill({"X", "Y"}, 1, 2);
    player::Program().input.StartCopying();
    op();
    EXPECT_EQ(Lines(0), (Lines_t{"X", "X", "Y"}));
    EXPECT_EQ(Program().playlists.Cursor(0), 1);
    // The copy flag is used up by one move, so a second move would move rather than duplicate.
    EXPECT_FALSE(player::Program().input.CopyingLine());
    EXPECT_EQ(PlayedText(), "Y");
    EXPECT_EQ(Program().playlists.PlayedLine(0), 3);
  }
}

TEST_F(Editing, AnotherPlaylistsPlayedLineIsLeftAlone) {
  Fill({"A", "B", "C", "D"}, 1, 4);
  Program().playlists.SetCurrent(1);
  Add({"X", "Y", "Z"});
  Program().playlists.SetCursor(1, 1);
  player::DeleteLine();
  player::MoveLineUp();
  player::MoveLineDown();
  player::Program().input.StartCopying();
  player::MoveLineDown();
  // Playlist 1 had no played line, so editing it must not move the played playlist or give
  // playlist 1 a played mark.
  EXPECT_EQ(Program().playlists.Played(), 0);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 4);
  EXPECT_EQ(Program().playlists.PlayedLine(1), 0);
}

TEST_F(Editing, MoveRightFromTheLastPlaylistWrapsToTheFirst) {
  Program().playlists.SetCurrent(4);
  Add({"X", "Y"});
  Program().playlists.SetCursor(4, 1);
  Program().playlists.SetCurrent(0);
  Add({"A"});
  Program().playlists.SetCurrent(4);
  // Moving right from playlist 4 lands in playlist 0. The moved line is appended after A, and the
  // cursor goes to it at 2.
  player::MoveLineRight();
  EXPECT_EQ(Program().playlists.Current(), 0);
  EXPECT_EQ(Lines(0), (Lines_t{"A", "X"}));
  EXPECT_EQ(Program().playlists.Cursor(0), 2);
  EXPECT_EQ(Lines(4), Lines_t{"Y"});

  Program().playlists.SetCurrent(0);
  player::Program().input.StartCopying();
  // With the copy flag set, MoveLineLeft wraps from playlist 0 back to 4. It appends a copy there
  // and leaves X in playlist 0.
  player::MoveLineLeft();  // copy of X back to playlist 4, X stays in 0
  EXPECT_EQ(Program().playlists.Current(), 4);
  EXPECT_EQ(Lines(4), (Lines_t{"Y", "X"}));
  EXPECT_EQ(Lines(0), (Lines_t{"A", "X"}));
  EXPECT_FALSE(player::Program().input.CopyingLine());
  EXPECT_EQ(Program().playlists.Cursor(4), 2);
}

TEST_F(Editing, MovingThePlayedLineAwayClearsIt) {
  Fill({"X", "Y"}, 2, 2);
  // The played line leaves its playlist, so no playlist keeps a played mark, including the target.
  player::MoveLineRight();
  EXPECT_EQ(Program().playlists.PlayedLine(0), 0);
  EXPECT_EQ(Program().playlists.PlayedLine(1), 0);
  EXPECT_EQ(Lines(1), Lines_t{"Y"});
}

TEST_F(Editing, AFullPlaylistTakesNoMoreLines) {
  Program().playlists.SetCurrent(1);
  std::vector<std::string> many;
  for (int i = 0; i < player::PLAYLIST_DEFAULT_LINES; i++) many.push_back("L" + std::to_string(i));
  Add(many);
  Program().playlists.SetCursor(1, 1);
  player::Program().input.StartCopying();
  player::MoveLineDown();  // no room for a duplicate
  EXPECT_EQ(Program().playlists.LineCount(1), player::PLAYLIST_DEFAULT_LINES);
  EXPECT_EQ(Text(Program().playlists.Line(1, 2)), "L1");

  Program().playlists.SetCurrent(0);
  Fill({"X"}, 1);
  player::MoveLineRight();  // the target is full: the line stays
  EXPECT_EQ(Lines(0), Lines_t{"X"});
  EXPECT_EQ(Program().playlists.LineCount(1), player::PLAYLIST_DEFAULT_LINES);
}

TEST_F(Editing, ARaisedLimitTakesMoreLinesAndALoweredOneKeepsThoseItHas) {
  // Raises the line limit from a settings file so one playlist can hold 600 lines.
  player::UseSettingsFile({"playlist_lines = 600\n", {}});
  Program().playlists.SetCurrent(1);
  std::vector<std::string> many;
  for (int i = 0; i < 599; i++) many.push_back("L" + std::to_string(i));
  Add(many);
  ASSERT_EQ(Program().playlists.LineCount(1), 599);
  Program().playlists.SetCursor(1, 1);
  player::Program().input.StartCopying();
  player::MoveLineDown();  // the 600th line: a duplicate of the first
  EXPECT_EQ(Program().playlists.LineCount(1), 600);
  EXPECT_EQ(Text(Program().playlists.Line(1, 2)), "L0");
  EXPECT_TRUE(Program().playlists.IsFull(1));
  player::Program().input.StartCopying();
  player::MoveLineDown();  // no room for another
  EXPECT_EQ(Program().playlists.LineCount(1), 600);

  // Lowered below the playlist's size: no line goes, and none comes until it is below the limit.
  EXPECT_EQ(player::ListeningCommand("set playlist_lines 511"),
            "ok: playlist 2 keeps its 600 lines and takes new ones below 511");
  EXPECT_EQ(player::ListeningCommand("set playlist_lines 600"), "ok");
  EXPECT_EQ(player::ListeningCommand("set playlist_lines 511"),
            "ok: playlist 2 keeps its 600 lines and takes new ones below 511");
  EXPECT_EQ(Program().playlists.LineCount(1), 600);
  EXPECT_EQ(Text(Program().playlists.Line(1, 600)), "L598");
  Program().playlists.SetCurrent(0);
  Fill({"X"}, 1);
  player::MoveLineRight();  // the target is over its limit: the line stays
  EXPECT_EQ(Lines(0), Lines_t{"X"});
  EXPECT_EQ(Program().playlists.LineCount(1), 600);
  Program().playlists.SetCurrent(1);
  // Lines are deleted until the count is PLAYLIST_DEFAULT_LINES - 1. The move below relies on that
  // count being under the lowered limit.
  while (Program().playlists.LineCount(1) > player::PLAYLIST_DEFAULT_LINES - 1)
    player::DeleteLine();
  Program().playlists.SetCurrent(0);
  player::MoveLineRight();  // room again
  EXPECT_EQ(Lines(0), Lines_t{});
  EXPECT_EQ(Program().playlists.LineCount(1), player::PLAYLIST_DEFAULT_LINES);
  EXPECT_EQ(Text(Program().playlists.Line(1, player::PLAYLIST_DEFAULT_LINES)), "X");
}

TEST_F(Editing, MovingTheEndsOfALongPlaylistWrapsRound) {
  // The limit is raised far enough that a 20000-line playlist fits.
  player::UseSettingsFile({"playlist_lines = 100000\n", {}});
  std::vector<std::string> many;
  for (int i = 1; i <= 20000; i++) many.push_back("L" + std::to_string(i));
  Fill(many, 20000, 1);
  player::MoveLineDown();  // the last line goes to the start
  EXPECT_EQ(Text(Program().playlists.Line(0, 1)), "L20000");
  EXPECT_EQ(Text(Program().playlists.Line(0, 2)), "L1");
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  // L20000 was inserted in front of L1, so the played line becomes 2 while its text stays L1.
  EXPECT_EQ(PlayedText(), "L1");
  player::MoveLineUp();  // and back to the end
  EXPECT_EQ(Text(Program().playlists.Line(0, 20000)), "L20000");
  EXPECT_EQ(Program().playlists.Cursor(0), 20000);
  EXPECT_EQ(PlayedText(), "L1");
  EXPECT_EQ(Program().playlists.PlayedLine(0), 1);
}

}  // namespace
}  // namespace playlist_test
