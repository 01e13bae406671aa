// PNG writer: the chunks are written here, the pixel data deflated by zlib on
// several threads.
//
// Rows are filtered ("up") and gathered into blocks of about a mebibyte. Each
// block is raw-deflated on its own by a worker, primed with the last 32 KiB of
// the data before it as dictionary and ended with a sync flush (the last block
// with the final one), so the blocks' outputs laid end to end form one deflate
// stream that compresses almost as well as a single pass. Their Adler-32
// checksums are combined, and each block's output becomes one IDAT chunk.

#include "plot/png_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vesiq::plot {
namespace {

constexpr std::size_t kWindow = 32768;          // deflate's window: the dictionary of a block
constexpr std::size_t kBlockBytes = 1u << 20;   // filtered bytes per block, at least one row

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

// One block of filtered rows and, once a worker is done, its deflated form.
struct Block {
  std::vector<std::uint8_t> input;  // dictionary (up to 32 KiB) followed by the block's data
  std::size_t dictionary = 0;
  std::size_t length = 0;  // the block's own data bytes
  bool last = false;
  // Deflated bytes: the first output_length of output. The buffer only
  // grows, so that a block used again does not clear a mebibyte each time.
  std::vector<std::uint8_t> output;
  std::size_t output_length = 0;
  uLong adler = 0;
  bool done = false;
  std::exception_ptr error;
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

// A raw deflate stream kept by one worker and reset for every block (a new
// stream per block would allocate and clear its tables each time).
class Deflater {
 public:
  explicit Deflater(int level) {
    if (deflateInit2(&z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("PNG encoding failed: out of memory");
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void run(Block& b);

 private:
  z_stream z_{};
};

void Deflater::run(Block& b) {
  z_stream& z = z_;
  if (deflateReset(&z) != Z_OK) throw std::runtime_error("PNG encoding failed: deflate error");
  if (b.dictionary && deflateSetDictionary(&z, b.input.data(), static_cast<uInt>(b.dictionary)) != Z_OK)
    throw std::runtime_error("PNG encoding failed: deflate dictionary refused");
  const std::size_t length = b.length;
  const std::size_t bound = deflateBound(&z, length) + 64;
  if (b.output.size() < bound) b.output.resize(bound);
  z.next_in = b.input.data() + b.dictionary;
  z.avail_in = static_cast<uInt>(length);
  z.next_out = b.output.data();
  z.avail_out = static_cast<uInt>(b.output.size());
  const int flush = b.last ? Z_FINISH : Z_SYNC_FLUSH;
  int status = deflate(&z, flush);
  while ((b.last ? status != Z_STREAM_END : z.avail_in != 0 || z.avail_out == 0) && status != Z_STREAM_ERROR) {
    // deflateBound was not enough (it is meant to be): grow and go on.
    const std::size_t used = b.output.size() - z.avail_out;
    b.output.resize(b.output.size() * 2);
    z.next_out = b.output.data() + used;
    z.avail_out = static_cast<uInt>(b.output.size() - used);
    status = deflate(&z, flush);
  }
  if (status == Z_STREAM_ERROR) throw std::runtime_error("PNG encoding failed: deflate error");
  b.output_length = b.output.size() - z.avail_out;
  b.adler = adler32_sparse(1, b.input.data() + b.dictionary, length);
}

// Deflates blocks on worker threads; blocks come back in the order given.
class DeflatePool {
 public:
  DeflatePool(int level, unsigned threads) : level_(level) {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  }
  ~DeflatePool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      queued_.clear();  // left over only when encoding failed
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  // Queues a block.
  void submit(std::unique_ptr<Block> block) {
    std::lock_guard lock(mutex_);
    queued_.push_back(block.get());
    order_.push_back(std::move(block));
    wake_.notify_one();
  }
  std::size_t in_flight() {
    std::lock_guard lock(mutex_);
    return order_.size();
  }
  // The oldest block once deflated; rethrows a worker's failure.
  std::unique_ptr<Block> next() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return order_.front()->done; });
    std::unique_ptr<Block> b = std::move(order_.front());
    order_.pop_front();
    if (b->error) std::rethrow_exception(b->error);
    return b;
  }

 private:
  void work() {
    std::unique_ptr<Deflater> deflater;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !queued_.empty(); });
      if (queued_.empty()) return;
      Block* b = queued_.front();
      queued_.pop_front();
      lock.unlock();
      try {
        if (!deflater) deflater = std::make_unique<Deflater>(level_);
        deflater->run(*b);
      } catch (...) {
        b->error = std::current_exception();
      }
      lock.lock();
      b->done = true;
      done_.notify_all();
    }
  }

  int level_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Block*> queued_;
  std::deque<std::unique_ptr<Block>> order_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

unsigned deflate_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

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
  const std::size_t rows_per_block = std::max<std::size_t>(1, kBlockBytes / line);
  std::vector<std::uint8_t> previous(row_bytes, 0), current(row_bytes);
  std::vector<std::uint8_t> tail;  // last bytes of the data so far: the next block's dictionary
  uLong adler = adler32(0, nullptr, 0);
  bool first_idat = true;
  const unsigned threads = deflate_threads();
  DeflatePool pool(level, threads);

  // Writes the oldest block as one IDAT chunk; the stream's header goes
  // before the first and its checksum after the last.
  std::vector<std::unique_ptr<Block>> spare;  // written blocks, whose buffers are used again
  auto write_oldest = [&] {
    std::unique_ptr<Block> b = pool.next();
    adler = adler32_combine(adler, b->adler, static_cast<z_off_t>(b->length));
    std::vector<std::uint8_t> checksum;
    if (b->last) put32(checksum, static_cast<std::uint32_t>(adler));
    chunks.write("IDAT", {std::span<const std::uint8_t>(zhead, first_idat ? 2 : 0), std::span<const std::uint8_t>(b->output.data(), b->output_length), checksum});
    first_idat = false;
    b->done = false;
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
    block->dictionary = tail.size();
    block->input.resize(tail.size() + line * static_cast<std::size_t>(y1 - y0));
    if (!tail.empty()) std::memcpy(block->input.data(), tail.data(), tail.size());
    std::uint8_t* p = block->input.data() + tail.size();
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
    block->length = block->input.size() - block->dictionary;
    const std::size_t keep = std::min(kWindow, block->input.size());
    tail.assign(block->input.end() - static_cast<std::ptrdiff_t>(keep), block->input.end());
    pool.submit(std::move(block));
    // Keep a few blocks queued per worker; write out what is done.
    while (pool.in_flight() > 2 * threads) write_oldest();
  }
  while (pool.in_flight() > 0) write_oldest();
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
