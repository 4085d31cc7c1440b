/*
 * Builds the byte strings of kitty graphics commands around small indexed PNGs. indexedPng packs
 * the pixels and has libpng write them into a string; kittyPlace and kittyFrameEdit encode that as
 * base64 and pass it through chunked, which frames it as escape sequences. Nothing is written to
 * the terminal here: the caller sends the strings, and a place must come before the edits, which
 * address the picture by its id.
 */
#include "platform/terminal/kitty_picture.h"

#include <png.h>

namespace tavro {
namespace {

// Kitty takes at most 4096 bytes of data in one command.
constexpr std::size_t kChunk = 4096;

extern "C" void appendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}
// libpng's own flush would treat the io pointer as a FILE, but here it is a string, so an empty
// one must be given.
extern "C" void flushNothing(png_structp) {}

// The data in chunks, the first with `keys`.
std::string chunked(const std::string& keys, const std::string& data) {
  std::string out;
  std::size_t at = 0;
  // Runs at least once, so empty data still gives a complete command. 10000 bytes go out as 4096,
  // 4096 and 1808, marked m=1, m=1, m=0. The limit is a multiple of four, so no base64 group is
  // split between commands.
  do {
    const std::size_t n = std::min(kChunk, data.size() - at);
    const bool more = at + n < data.size();
    out += "\x1b_G";
    if (at == 0) out += keys + ",";
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, n);
    out += "\x1b\\";
    at += n;
  } while (at < data.size());
  return out;
}

}  // namespace

namespace {

// Borrows the palette and rows; both must outlive the call to writePng.
struct PngInput {
  int width;
  int height;
  int depth;
  const png_color* palette;
  int colours;
  const png_byte* rows;  // packed, `rowBytes` each
  std::size_t rowBytes;
};

// libpng's part alone, so that its long jump back on an error skips no object's destructor.
bool writePng(png_structp png, png_infop info, const PngInput& in, std::string* out) {
  // setjmp returns 0 when first called; a libpng error jumps back here with another value. `out`
  // may then hold half a PNG, which the caller clears.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, appendPng, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(in.width), static_cast<png_uint_32>(in.height),
               in.depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette, filter and compression are set before png_write_info, which writes the header and
  // palette.
  png_set_PLTE(png, info, in.palette, in.colours);
  // Filters do not help indexed pixels.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  // The changed rectangles are small: zlib's smallest tables compress them as well, and setting
  // up its default ones (some 200 kB) cost more than the picture.
  png_set_compression_mem_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < in.height; ++y) {
    png_write_row(png, in.rows + static_cast<std::size_t>(y) * in.rowBytes);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::string indexedPng(const uint8_t* pixels, int width, int height, int stride,
                       const std::vector<uint32_t>& rgb) {
  // Two bits hold indices 0 to 3, so `rgb` may have at most four colours and no pixel may exceed
  // its depth.
  const int depth = rgb.size() <= 2 ? 1 : 2;
  const int perByte = 8 / depth;
  // Rounded up to whole bytes: 13 pixels at 2 bits take (13 + 3) / 4 = 4 bytes.
  const std::size_t rowBytes = static_cast<std::size_t>((width + perByte - 1) / perByte);
  std::vector<png_byte> rows(rowBytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    png_byte* row = rows.data() + static_cast<std::size_t>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      // PNG puts the leftmost pixel in the high bits. At 2 bits, x = 5 is the second pixel of byte
      // 1 and shifts by 8 - 2 * 2 = 4. The OR relies on the vector starting as zeros.
      row[x / perByte] |= static_cast<png_byte>(p[x] << (8 - depth * (x % perByte + 1)));
    }
  }
  std::vector<png_color> palette;
  for (const uint32_t c : rgb) {
    palette.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                                static_cast<png_byte>(c)});
  }
  std::string out;
  // With no error handlers given, libpng's default one makes the jump that writePng catches.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  const PngInput in{width,       height,  depth, palette.data(), static_cast<int>(palette.size()),
                    rows.data(), rowBytes};
  if (info == nullptr || !writePng(png, info, in, &out)) out.clear();
  // Reached on success and failure alike, also when `info` is null.
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // The cast to uint8_t stops a signed char from spreading its sign bit over the other bytes.
    uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (n > 1) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (n > 2) v |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    // Missing bytes leave zero bits and are marked with '='. The single byte 0x4D gives digits 19
    // and 16, so "TQ==".
    out += n > 1 ? kDigits[(v >> 6) & 63] : '=';
    out += n > 2 ? kDigits[v & 63] : '=';
  }
  return out;
}

std::string kittyPlace(const std::string& png, int columns, int rows) {
  // a=T sends and shows in one command, f=100 says PNG, C=1 keeps the cursor still.
  return chunked("a=T,f=100,q=2,C=1,i=" + std::to_string(kKittyPictureId) +
                     ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows),
                 base64(png));
}

std::string kittyFrameEdit(const std::string& png, int x, int y) {
  // r=1 edits the first frame, the one on show; X=1 replaces pixels instead of blending them.
  return chunked("a=f,f=100,q=2,r=1,X=1,i=" + std::to_string(kKittyPictureId) +
                     ",x=" + std::to_string(x) + ",y=" + std::to_string(y),
                 base64(png));
}

std::string kittyDelete() {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(kKittyPictureId) + "\x1b\\";
}

}  // namespace tavro
