// PNG writer: the chunks are written here, the pixel data deflated on several
// threads.
//
// Rows are filtered ("up") and gathered into blocks of a few mebibytes. Each
// block is deflated on its own by a worker with libdeflate, which is about
// twice as quick as zlib at the same level and compresses as well. Its output
// is a whole deflate stream; all but the last are turned into a stream that
// goes on (the final-block flag cleared, an empty stored block appended, as
// zlib's sync flush does), so that the blocks' outputs laid end to end form
// one deflate stream. A block starts without the data before it as history,
// which costs a few hundred bytes per block. The blocks' Adler-32 checksums
// are combined, and each block's output becomes one IDAT chunk.

#include "plot/png_writer.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/executor.hpp"
#include "plot/kept_buffers.hpp"

namespace vesiq::plot {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{4} << 20;  // filtered bytes per block, at least one row
// A picture of at most this many filtered bytes is deflated as one block:
// walking a block's stream to its end costs about a quarter of deflating it
// when the picture is busy (a scatter plot's markers), and pictures of this
// size are mostly written several at a time, one per core.
constexpr std::size_t kWholeBytes = std::size_t{16} << 20;
// Bytes beyond a stream that continuing it may add (see continue_stream).
constexpr std::size_t kContinuationBytes = 8;

[[noreturn]] void throw_system_error(int error) { throw std::runtime_error(std::strerror(error ? error : EIO)); }

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

class ChunkWriter {
 public:
  explicit ChunkWriter(std::FILE* out) : out_(out) {}

  // One chunk whose data is the given pieces laid end to end.
  void write(const char type[4], std::initializer_list<std::span<const std::uint8_t>> pieces) {
    std::size_t length = 0;
    for (const auto& piece : pieces) length += piece.size();
    if (length > 0x7fffffffu) throw std::runtime_error("PNG encoding failed: chunk too large");
    std::vector<std::uint8_t> head;
    put32(head, static_cast<std::uint32_t>(length));
    head.insert(head.end(), type, type + 4);
    raw(head.data(), head.size());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    for (const auto& piece : pieces) {
      // zlib's crc32 of a null buffer is its initial value, not the CRC so far.
      if (piece.empty()) continue;
      crc = crc32_z(crc, piece.data(), piece.size());
      raw(piece.data(), piece.size());
    }
    std::vector<std::uint8_t> tail;
    put32(tail, static_cast<std::uint32_t>(crc));
    raw(tail.data(), tail.size());
  }

  void raw(const std::uint8_t* data, std::size_t length) {
    errno = 0;
    if (length && std::fwrite(data, 1, length, out_) != length) throw_system_error(errno);
  }

 private:
  std::FILE* out_;
};

// Bytes left uninitialised: a buffer of mebibytes is written before it is
// read, and clearing it first would touch every page of it (deflate's output
// buffer is sized for the worst case, several times what it receives).
class ByteBuffer {
 public:
  // Keeps the capacity; the contents are undefined after growing.
  void resize(std::size_t size) {
    if (size > capacity_) {
      data_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
      capacity_ = size;
    }
    size_ = size;
  }
  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

// One block of filtered rows and, once a worker is done, its deflated form.
struct Block {
  ByteBuffer input;  // the block's filtered rows
  bool last = false;
  // Deflated bytes: the first output_length of output.
  ByteBuffer output;
  std::size_t output_length = 0;
  uLong adler = 0;
};

}  // namespace

std::uint32_t adler32_sparse(std::uint32_t adler, const std::uint8_t* data, std::size_t length) {
  // A zero byte leaves the first sum as it is and adds it to the second, so
  // a run of k zeros adds k times the first sum. With 64-bit sums, a chunk of
  // 2^20 bytes cannot overflow before they are reduced (the second sum grows
  // by at most 2^16 + 255 * 2^20 a byte).
  constexpr std::uint64_t kBase = 65521;
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::uint64_t a = adler & 0xffff, b = adler >> 16;
  const std::uint8_t* p = data;
  while (length > 0) {
    std::size_t n = std::min(length, kChunk);
    length -= n;
    const auto bytes = [&](const std::uint8_t* q, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) {
        a += q[i];
        b += a;
      }
    };
    for (; n >= 32; n -= 32, p += 32) {
      std::uint64_t w[4];
      std::memcpy(w, p, sizeof w);
      if ((w[0] | w[1] | w[2] | w[3]) == 0) {
        b += 32 * a;
        continue;
      }
      for (int i = 0; i < 4; ++i) {
        if (w[i] == 0)
          b += 8 * a;
        else
          bytes(p + 8 * i, 8);
      }
    }
    bytes(p, n);
    p += n;
    a %= kBase;
    b %= kBase;
  }
  return static_cast<std::uint32_t>(b << 16 | a);
}

namespace {

// Reads a deflate stream's bits, first bit of each byte first, through a
// 64-bit buffer. Bits beyond the end read as zeros; consuming them throws.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next n <= 32 bits, not consumed.
  std::uint32_t peek(int n) {
    if (count_ < n) refill();
    return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << n) - 1));
  }
  void skip(int n) {
    if (count_ < n) refill();
    buffer_ >>= n;
    count_ -= n;
    if (position() > 8 * size_) throw std::runtime_error("PNG encoding failed: deflate stream cut short");
  }
  std::uint32_t bits(int n) {
    const std::uint32_t v = peek(n);
    skip(n);
    return v;
  }
  // Skips whole bytes (a stored block's contents).
  void skip_bytes(std::size_t n) {
    const std::size_t target = position() + 8 * n;
    if (target > 8 * size_) throw std::runtime_error("PNG encoding failed: deflate stream cut short");
    buffer_ = 0;
    count_ = static_cast<int>(target & 7);
    next_ = target >> 3;
    if (count_) {
      buffer_ = data_[next_++] >> count_;
      count_ = 8 - count_;
    }
  }
  void align() { skip(count_ & 7); }
  std::size_t position() const { return 8 * next_ - static_cast<std::size_t>(count_); }

 private:
  void refill() {
    if (next_ + 8 <= size_) {
      std::uint64_t word = 0;
      for (int i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(data_[next_ + i]) << (8 * i);
      buffer_ |= word << count_;
      next_ += static_cast<std::size_t>(63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    for (; count_ <= 56; count_ += 8, ++next_)
      buffer_ |= static_cast<std::uint64_t>(next_ < size_ ? data_[next_] : 0) << count_;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;  // the next byte to enter the buffer
  std::uint64_t buffer_ = 0;
  int count_ = 0;  // bits in the buffer
};

// A canonical Huffman code as a table indexed by the next `width` bits:
// (code length << 9) | symbol, 0 where no code starts with those bits.
class HuffmanTable {
 public:
  void build(const std::uint8_t* lengths, int count) {
    int bl_count[16] = {};
    width_ = 1;
    for (int s = 0; s < count; ++s) {
      ++bl_count[lengths[s]];
      width_ = std::max<int>(width_, lengths[s]);
    }
    bl_count[0] = 0;
    int next[16] = {};
    for (int len = 1, code = 0; len < 16; ++len) {
      code = (code + bl_count[len - 1]) << 1;
      next[len] = code;
    }
    table_.assign(std::size_t{1} << width_, 0);
    for (int s = 0; s < count; ++s) {
      const int len = lengths[s];
      if (len == 0) continue;
      const int code = next[len]++;
      if (code >= (1 << len)) throw std::runtime_error("PNG encoding failed: bad deflate code");
      int reversed = 0;
      for (int i = 0; i < len; ++i) reversed |= ((code >> i) & 1) << (len - 1 - i);
      for (std::size_t at = static_cast<std::size_t>(reversed); at < table_.size(); at += std::size_t{1} << len)
        table_[at] = static_cast<std::uint16_t>(len << 9 | s);
    }
  }
  int decode(BitReader& in) const {
    const std::uint16_t e = table_[in.peek(width_)];
    if (e == 0) throw std::runtime_error("PNG encoding failed: bad deflate code");
    in.skip(e >> 9);
    return e & 511;
  }

 private:
  int width_ = 1;
  std::vector<std::uint16_t> table_;
};

// Extra bits of the length symbols 257..285 and of the distance codes 0..29.
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Steps over the symbols of one compressed block up to its end-of-block code.
void skip_symbols(BitReader& in, const HuffmanTable& literals, const HuffmanTable& distances) {
  for (;;) {
    const int sym = literals.decode(in);
    if (sym < 256) continue;
    if (sym == 256) return;
    if (sym > 285) throw std::runtime_error("PNG encoding failed: bad deflate length");
    in.skip(kLengthExtra[sym - 257]);
    const int d = distances.decode(in);
    if (d > 29) throw std::runtime_error("PNG encoding failed: bad deflate distance");
    in.skip(kDistanceExtra[d]);
  }
}

}  // namespace

std::size_t continue_deflate_stream(std::uint8_t* data, std::size_t length) {
  // Walk the blocks to the final one: only its header and its end are
  // touched, but finding them takes decoding every symbol before.
  BitReader in(data, length);
  HuffmanTable literals, distances, lengths_code;
  std::uint8_t lengths[288 + 32];
  std::size_t final_header = 0;
  for (bool final = false; !final;) {
    final_header = in.position();
    final = in.bits(1) != 0;
    const std::uint32_t type = in.bits(2);
    if (type == 0) {
      in.align();
      const std::uint32_t len = in.bits(16), nlen = in.bits(16);
      if ((len ^ nlen) != 0xffff) throw std::runtime_error("PNG encoding failed: bad stored block");
      in.skip_bytes(len);
    } else if (type == 1) {
      std::fill(lengths, lengths + 144, 8);
      std::fill(lengths + 144, lengths + 256, 9);
      std::fill(lengths + 256, lengths + 280, 7);
      std::fill(lengths + 280, lengths + 288, 8);
      literals.build(lengths, 288);
      std::fill(lengths, lengths + 30, 5);
      distances.build(lengths, 30);
      skip_symbols(in, literals, distances);
    } else if (type == 2) {
      const int hlit = static_cast<int>(in.bits(5)) + 257, hdist = static_cast<int>(in.bits(5)) + 1;
      const int hclen = static_cast<int>(in.bits(4)) + 4;
      static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      std::uint8_t code_lengths[19] = {};
      for (int i = 0; i < hclen; ++i) code_lengths[order[i]] = static_cast<std::uint8_t>(in.bits(3));
      lengths_code.build(code_lengths, 19);
      for (int i = 0; i < hlit + hdist;) {
        const int sym = lengths_code.decode(in);
        int repeat = 1;
        std::uint8_t value = static_cast<std::uint8_t>(sym);
        if (sym == 16) {
          if (i == 0) throw std::runtime_error("PNG encoding failed: bad deflate code lengths");
          value = lengths[i - 1];
          repeat = 3 + static_cast<int>(in.bits(2));
        } else if (sym == 17) {
          value = 0;
          repeat = 3 + static_cast<int>(in.bits(3));
        } else if (sym == 18) {
          value = 0;
          repeat = 11 + static_cast<int>(in.bits(7));
        }
        if (i + repeat > hlit + hdist) throw std::runtime_error("PNG encoding failed: bad deflate code lengths");
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
      }
      literals.build(lengths, hlit);
      distances.build(lengths + hlit, hdist);
      skip_symbols(in, literals, distances);
    } else {
      throw std::runtime_error("PNG encoding failed: bad deflate block type");
    }
  }
  // Clear the final flag, then end with an empty stored block: three zero
  // header bits, zeros to the byte boundary, and lengths 0 and ~0.
  data[final_header >> 3] &= static_cast<std::uint8_t>(~(1u << (final_header & 7)));
  std::size_t end = in.position();
  if (end & 7) data[end >> 3] &= static_cast<std::uint8_t>((1u << (end & 7)) - 1);
  const std::size_t first_new = (end + 7) >> 3;
  end += 3;
  std::size_t out = (end + 7) >> 3;
  for (std::size_t i = first_new; i < out; ++i) data[i] = 0;
  for (std::uint8_t b : {0x00, 0x00, 0xff, 0xff}) data[out++] = b;
  return out;
}

namespace {

// A compressor kept by one worker for all its blocks.
class Deflater {
 public:
  explicit Deflater(int level) : compressor_(libdeflate_alloc_compressor(level)) {
    if (!compressor_) throw std::runtime_error("PNG encoding failed: out of memory");
  }
  ~Deflater() { libdeflate_free_compressor(compressor_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void run(Block& b);

 private:
  libdeflate_compressor* compressor_;
};

void Deflater::run(Block& b) {
  const std::size_t length = b.input.size();
  const std::size_t bound = libdeflate_deflate_compress_bound(compressor_, length) + kContinuationBytes;
  b.output.resize(bound);
  std::size_t n = libdeflate_deflate_compress(compressor_, b.input.data(), length, b.output.data(), bound);
  if (n == 0) throw std::runtime_error("PNG encoding failed: deflate output too large");
  if (!b.last) n = continue_deflate_stream(b.output.data(), n);
  b.output_length = n;
  b.adler = adler32_sparse(1, b.input.data(), length);
}

// The compressor of this thread, for the level asked (made on first use; a
// compressor holds no state from one block to the next).
Deflater& thread_deflater(int level) {
  thread_local std::unique_ptr<Deflater> deflater;
  thread_local int deflater_level = -1;
  if (!deflater || deflater_level != level) {
    deflater.reset();
    deflater = std::make_unique<Deflater>(level);
    deflater_level = level;
  }
  return *deflater;
}

// Deflates blocks as tasks of the executor, each in a group of its own so
// that the oldest can be waited for (or deflated here when no worker has
// begun it); blocks come back in the order given.
class DeflatePool {
 public:
  explicit DeflatePool(int level) : level_(level) {}
  // (The blocks still queued, left over only when encoding failed, are let go
  // once their groups have dropped or finished them.)
  ~DeflatePool() = default;
  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  // Queues a block.
  void submit(std::unique_ptr<Block> block) {
    Queued& q = order_.emplace_back(Queued{std::move(block), std::make_unique<base::TaskGroup>()});
    q.group->run([b = q.block.get(), level = level_] { thread_deflater(level).run(*b); });
  }
  std::size_t in_flight() const { return order_.size(); }
  // The oldest block once deflated; rethrows its failure.
  std::unique_ptr<Block> next() {
    order_.front().group->wait();
    std::unique_ptr<Block> b = std::move(order_.front().block);
    order_.pop_front();
    return b;
  }

 private:
  struct Queued {
    std::unique_ptr<Block> block;
    std::unique_ptr<base::TaskGroup> group;  // goes first: waits for the task that fills the block
  };
  int level_;
  std::deque<Queued> order_;
};

// Blocks kept by a thread from one picture for the next while it keeps
// buffers (see kept_buffers.hpp).
constexpr std::size_t kKeptBytes = std::size_t{40} << 20;
thread_local std::vector<std::unique_ptr<Block>> kept_blocks;

std::vector<std::unique_ptr<Block>> take_kept_blocks() { return std::exchange(kept_blocks, {}); }

void keep_blocks(std::vector<std::unique_ptr<Block>> blocks) {
  if (!keeping_buffers()) return;
  std::size_t bytes = 0;
  for (std::unique_ptr<Block>& b : blocks) {
    bytes += b->input.capacity() + b->output.capacity();
    if (bytes > kKeptBytes) break;
    kept_blocks.push_back(std::move(b));
  }
}

}  // namespace

void release_kept_png_blocks() { std::vector<std::unique_ptr<Block>>().swap(kept_blocks); }

namespace {

unsigned deflate_threads() { return std::clamp(base::Executor::current().concurrency(), 1u, 8u); }

void encode(std::FILE* out, int width, int height, const PngRowSource& rows, const PngSettings& settings) {
  ChunkWriter chunks(out);
  static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  chunks.raw(signature, sizeof signature);
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(width));
  put32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, not interlaced
  chunks.write("IHDR", {ihdr});
  std::vector<std::uint8_t> phys;
  const auto per_metre = static_cast<std::uint32_t>(std::lround(settings.dpi / 0.0254));
  put32(phys, per_metre);
  put32(phys, per_metre);
  phys.push_back(1);  // unit: metre
  chunks.write("pHYs", {phys});
  static const char software[] = "Software\0vesiq";
  chunks.write("tEXt", {{reinterpret_cast<const std::uint8_t*>(software), sizeof software - 1}});

  const int level = std::clamp(settings.compression_level, 0, 9);
  // zlib stream header: deflate with a 32 KiB window, the level's class, no dictionary.
  const int level_class = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const unsigned cmf = 0x78, flg_base = static_cast<unsigned>(level_class) << 6;
  const std::uint8_t zhead[2] = {static_cast<std::uint8_t>(cmf),
                                 static_cast<std::uint8_t>(flg_base + (31 - (cmf * 256 + flg_base) % 31))};

  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  const std::size_t line = row_bytes + 1;
  const std::size_t rows_per_block = line * static_cast<std::size_t>(height) <= kWholeBytes
                                         ? static_cast<std::size_t>(height)
                                         : std::max<std::size_t>(1, kBlockBytes / line);
  std::vector<std::uint8_t> previous(row_bytes, 0), current(row_bytes);
  uLong adler = adler32(0, nullptr, 0);
  bool first_idat = true;
  const unsigned threads = deflate_threads();
  DeflatePool pool(level);

  // Writes the oldest block as one IDAT chunk; the stream's header goes
  // before the first and its checksum after the last.
  std::vector<std::unique_ptr<Block>> spare = take_kept_blocks();  // blocks whose buffers are used again
  auto write_oldest = [&] {
    std::unique_ptr<Block> b = pool.next();
    adler = adler32_combine(adler, b->adler, static_cast<z_off_t>(b->input.size()));
    std::vector<std::uint8_t> checksum;
    if (b->last) put32(checksum, static_cast<std::uint32_t>(adler));
    chunks.write("IDAT", {std::span<const std::uint8_t>(zhead, first_idat ? 2 : 0), std::span<const std::uint8_t>(b->output.data(), b->output_length), checksum});
    first_idat = false;
    spare.push_back(std::move(b));
  };

  for (int y0 = 0; y0 < height; y0 += static_cast<int>(rows_per_block)) {
    const int y1 = static_cast<int>(std::min<std::size_t>(height, y0 + rows_per_block));
    std::unique_ptr<Block> block;
    if (spare.empty()) {
      block = std::make_unique<Block>();
    } else {
      block = std::move(spare.back());
      spare.pop_back();
    }
    block->last = y1 == height;
    block->input.resize(line * static_cast<std::size_t>(y1 - y0));
    std::uint8_t* p = block->input.data();
    for (int y = y0; y < y1; ++y, p += line) {
      rows(y, current.data());
      if (y == 0) {
        p[0] = 0;  // nothing above the first row
        std::memcpy(p + 1, current.data(), row_bytes);
      } else {
        p[0] = 2;  // "up": figures repeat long runs from row to row
        for (std::size_t i = 0; i < row_bytes; ++i) p[1 + i] = static_cast<std::uint8_t>(current[i] - previous[i]);
      }
      previous.swap(current);
    }
    pool.submit(std::move(block));
    // Keep a few blocks queued per worker; write out what is done.
    while (pool.in_flight() > 2 * threads) write_oldest();
  }
  while (pool.in_flight() > 0) write_oldest();
  keep_blocks(std::move(spare));
  chunks.write("IEND", {});
  errno = 0;
  if (std::fflush(out) != 0) throw_system_error(errno);
}

}  // namespace

void write_png(std::FILE* out, int width, int height, const PngRowSource& rows, const PngSettings& settings) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("PNG image must have a positive size");
  encode(out, width, height, rows, settings);
}

}  // namespace vesiq::plot
