// The test phone for the screen's tests: the graphics folder "0:\img\" and the playlists folder
// "0:\lists\" on drive 0, the player's main screen opened on its own (without the rest of the
// start-up), and helpers to write skin files and images, fill a playlist and read the pixels of a
// frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/media_files.h"
#include "tests/support/test_phone.h"

namespace screen_test {

namespace fs = std::filesystem;

using Rgb = std::array<int, 3>;

struct Frame {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  Rgb At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // How many pixels of the rectangle (inclusive) are exactly the colour.
  int Count(int x1, int y1, int x2, int y2, Rgb colour) const {
    int n = 0;
    for (int y = std::max(y1, 0); y <= std::min(y2, height - 1); ++y) {
      for (int x = std::max(x1, 0); x <= std::min(x2, width - 1); ++x) n += At(x, y) == colour;
    }
    return n;
  }
  bool SameRegion(const Frame& other, int x1, int y1, int x2, int y2) const {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (At(x, y) != other.At(x, y)) return false;
      }
    }
    return true;
  }
};

// What the reference screen draws: a black fill, then the caller's drawing.
struct ReferenceScreen {
  std::function<void()> paint;
};
inline ReferenceScreen& Reference() {
  static ReferenceScreen r;
  return r;
}

class ScreenTest : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    ClearStore();
    root_ = fs::path(Root());
    fs::create_directories(root_ / "0" / "img");
    fs::create_directories(root_ / "0" / "lists");
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { fw::StrCpy(block.graphicsFolder.value, "0:\\img\\"); });
    player::Program().config.Change([&](player::ConfigBlock& block) {
      fw::StrCpy(block.playlistsFolder.value, "0:\\lists\\");
    });
  }

  void TearDown() override {
    ClearStore();
    TestPhone::TearDown();
  }

  static void ClearStore() { player::Program().playlists.Reset(); }

  fs::path Img(const std::string& name) const { return root_ / "0" / "img" / name; }

  void WriteHostFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // A PNG of one colour.
  void WriteImage(const std::string& name, int w, int h, Rgb colour) const {
    ASSERT_TRUE(testfiles::WriteSolidPng(Img(name), w, h, static_cast<std::uint8_t>(colour[0]),
                                         static_cast<std::uint8_t>(colour[1]),
                                         static_cast<std::uint8_t>(colour[2])));
  }

  // Every coordinate and colour set directly (the reader is tested on its own).
  static void SetColour(int n, Rgb c) {
    player::Program().screen.Skin().SetColour(
        n, {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
            static_cast<std::uint8_t>(c[2]), 100});
  }

  // Appends `count` lines made from `pattern` and their number to `list`.
  static void SetLines(int list, int count, const char* pattern = "MMMM %d MMMM") {
    fw::WideText line(256);
    for (int n = 1; n <= count; ++n) {
      char text[256];
      std::snprintf(text, sizeof(text), pattern, n);
      fw::TextToWide(line, text, 255);
      player::Program().playlists.Add(list, line);
    }
  }

  // Opens the player's main screen on top, as the creation handler does.
  void OpenMainScreen() {
    auto* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
    fw::MemZero(gui, sizeof(fw::Gui));
    gui->methods = &player::gui_methods;
    gui->freeFn = fw::MemFreeAddress();
    fw::Rect wholeScreen;
    fw::SetRect(&wholeScreen, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
    player::Program().process.OpenScreen(gui, wholeScreen);
    mainGui_ = gui;
    fw::host::RunUntilIdle();
  }

  // A screen of the test's own over the player's.
  int OpenOtherScreen(void (*redraw)(fw::Gui*)) {
    static fw::GuiMethods methods;
    methods = fw::GuiMethods{};
    methods.redraw = redraw;
    methods.destroy = [](void* data, fw::FreeFunction freeFn) { freeFn(data); };
    auto* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
    fw::MemZero(gui, sizeof(fw::Gui));
    static fw::Rect rect;
    fw::SetRect(&rect, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
    gui->canvas = &rect;
    gui->methods = &methods;
    gui->freeFn = fw::MemFreeAddress();
    int id = fw::CreateGui(gui);
    fw::host::RunUntilIdle();
    return id;
  }

  static Frame Shot() {
    Frame f;
    f.rgba = fw::host::Snapshot(&f.width, &f.height);
    return f;
  }

  // The same screen size filled black with only `paint` drawn on it.
  Frame ReferenceShot(std::function<void()> paint) {
    Reference().paint = std::move(paint);
    int id = OpenOtherScreen([](fw::Gui*) {
      static const std::uint8_t black[4] = {0, 0, 0, 100};
      fw::DrawFrame(0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1, 0, 0, 0, black, black);
      Reference().paint();
    });
    Frame f = Shot();
    fw::CloseGui(id);
    fw::host::RunUntilIdle();
    return f;
  }

  fs::path root_;
  fw::Gui* mainGui_ = nullptr;
};

}  // namespace screen_test
