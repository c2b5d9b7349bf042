// Decoding and scaling pictures (see picture.h).
#include "platform/gfx/picture.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace fw::gfx {

namespace {

// The leading bytes that DecodePicture compares against the start of the input to choose the JPEG
// or the PNG decoder.
constexpr std::uint8_t kJpegMarker[] = {0xFF, 0xD8, 0xFF};
constexpr std::uint8_t kPngMarker[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Input shorter than the marker is false before memcmp runs, so the comparison never reads past
// the end of `bytes`.
template <std::size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::uint8_t (&marker)[N]) {
  return bytes.size() >= N && std::memcmp(bytes.data(), marker, N) == 0;
}

// Takes 64-bit sizes so width * height cannot overflow once each side is within kMaxPictureSide.
// For example, 4096 × 4096 is exactly kMaxPicturePixels and passes, while 16384 × 16384 passes the
// side checks but fails the pixel count.
bool AcceptableSize(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         static_cast<std::uint64_t>(width * height) <= kMaxPicturePixels;
}

// Lets every early return below destroy the decompressor handle.
struct JpegHandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

bool DecodeJpeg(std::span<const std::uint8_t> bytes, int wantWidth, int wantHeight,
                Picture* picture) {
  std::unique_ptr<void, JpegHandleCloser> handle(tjInitDecompress());
  if (!handle) return false;
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colourspace = 0;
  // Reads only the header, so the size limit is checked before any pixel buffer is allocated.
  if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                          &width, &height, &subsampling, &colourspace) != 0) {
    return false;
  }
  if (!AcceptableSize(width, height)) return false;
  // The smallest of the decoder's own reductions that still covers the wanted size.
  int factorCount = 0;
  tjscalingfactor* factors = tjGetScalingFactors(&factorCount);
  int outWidth = width;
  int outHeight = height;
  // For example, with a 1600 × 1600 JPEG and a wanted size of 150 × 150, one eighth gives 200 ×
  // 200, which still covers the wanted size and is the smallest such width, so it is chosen. A
  // wanted size of 0 keeps the full size.
  if (factors != nullptr && wantWidth > 0 && wantHeight > 0) {
    for (int n = 0; n < factorCount; ++n) {
      const tjscalingfactor& factor = factors[n];
      // Factors that would enlarge are skipped. The 1/1 factor never wins, because its width is
      // not smaller than the full width.
      if (factor.num > factor.denom) continue;  // only reductions
      const int scaledWidth = TJSCALED(width, factor);
      const int scaledHeight = TJSCALED(height, factor);
      if (scaledWidth >= wantWidth && scaledHeight >= wantHeight && scaledWidth < outWidth) {
        outWidth = scaledWidth;
        outHeight = scaledHeight;
      }
    }
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(outWidth) * outHeight);
  // A pitch of 0 packs rows tightly at outWidth pixels. TJFLAG_STOPONWARNING turns a damaged
  // stream into a failure instead of a partly drawn picture.
  if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                    reinterpret_cast<unsigned char*>(pixels.data()), outWidth, 0, outHeight,
                    TJPF_RGBA, TJFLAG_STOPONWARNING) != 0) {
    return false;
  }
  // `picture` is filled only on success, so a failure leaves the empty Picture set by
  // DecodePicture.
  picture->width = outWidth;
  picture->height = outHeight;
  picture->pixels = std::move(pixels);
  return true;
}

bool DecodePng(std::span<const std::uint8_t> bytes, Picture* picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    png_image_free(&image);
    return false;
  }
  if (!AcceptableSize(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  // The format is set after the header is read, so libpng converts any PNG kind into the four-byte
  // layout of std::uint32_t pixels.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->pixels = std::move(pixels);
  png_image_free(&image);
  return true;
}

// The source columns (or rows) [first, last) that each of `to` result columns covers.
std::vector<std::pair<int, int>> Spans(int from, int to) {
  std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(to));
  for (int n = 0; n < to; ++n) {
    // The 64-bit products avoid overflow. Shrinking 5 to 2 gives [0,2) and [2,5). Enlarging 2 to 5
    // would give some empty spans, which the std::max below widens to one pixel, so every result
    // pixel averages at least one source pixel.
    int first = static_cast<int>(static_cast<std::int64_t>(n) * from / to);
    int last = static_cast<int>(static_cast<std::int64_t>(n + 1) * from / to);
    spans[static_cast<std::size_t>(n)] = {first, std::max(last, first + 1)};
  }
  return spans;
}

}  // namespace

bool DecodePicture(std::span<const std::uint8_t> bytes, int wantWidth, int wantHeight,
                   Picture* picture) {
  *picture = Picture{};
  if (StartsWith(bytes, kJpegMarker)) return DecodeJpeg(bytes, wantWidth, wantHeight, picture);
  if (StartsWith(bytes, kPngMarker)) return DecodePng(bytes, picture);
  return false;
}

Picture ScalePictureToFit(const Picture& source, int boxWidth, int boxHeight) {
  Picture result;
  // The size check on `pixels` keeps the loops below inside the source buffer.
  if (source.width <= 0 || source.height <= 0 || boxWidth <= 0 || boxHeight <= 0 ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * source.height) {
    return result;
  }
  const double scale = std::min(static_cast<double>(boxWidth) / source.width,
                                static_cast<double>(boxHeight) / source.height);
  // With a 400 × 200 source and a 100 × 100 box, the scale is 0.25, giving 100 × 50. A 1000 × 1
  // source in a 10 × 10 box rounds its height to 0, which the clamp raises to 1.
  result.width = std::clamp(static_cast<int>(std::lround(source.width * scale)), 1, boxWidth);
  result.height = std::clamp(static_cast<int>(std::lround(source.height * scale)), 1, boxHeight);
  result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
  const auto columns = Spans(source.width, result.width);
  const auto rows = Spans(source.height, result.height);
  for (int y = 0; y < result.height; ++y) {
    const auto [rowFirst, rowLast] = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < result.width; ++x) {
      const auto [columnFirst, columnLast] = columns[static_cast<std::size_t>(x)];
      // Each of the four channels, opacity included, is summed and averaged separately.
      std::uint64_t sum[4] = {};
      for (int sy = rowFirst; sy < rowLast; ++sy) {
        const std::uint32_t* row =
            source.pixels.data() + static_cast<std::size_t>(sy) * source.width;
        for (int sx = columnFirst; sx < columnLast; ++sx) {
          const std::uint32_t pixel = row[sx];
          sum[0] += pixel & 0xFF;
          sum[1] += (pixel >> 8) & 0xFF;
          sum[2] += (pixel >> 16) & 0xFF;
          sum[3] += pixel >> 24;
        }
      }
      const std::uint64_t count =
          static_cast<std::uint64_t>(rowLast - rowFirst) * (columnLast - columnFirst);
      std::uint32_t packed = 0;
      for (int channel = 0; channel < 4; ++channel) {
        // A rounded average: red values 10 and 11 give (21 + 1) / 2 = 11. `count` is never zero,
        // because every span is at least one pixel wide.
        packed |= static_cast<std::uint32_t>((sum[channel] + count / 2) / count) << (8 * channel);
      }
      result.pixels[static_cast<std::size_t>(y) * result.width + x] = packed;
    }
  }
  return result;
}

}  // namespace fw::gfx
