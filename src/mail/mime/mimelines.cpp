#include "mail/mime/mimelines.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

namespace kurno::mime {

// --- TByteBuffer ---------------------------------------------------------

namespace {

// Large buffers cost more in fresh pages from the kernel than in the encoding
// that fills them (a 100 MB Base64 body: about 70 ms of page faults beside
// 25 ms of encoding). Only a thread that asks for it (TLargeBufferReuse)
// keeps the last large buffer it freed for the next large buffer it makes.
constexpr size_t kKeptBufferMinimum = size_t{1} << 20;

thread_local TLargeBufferReuse* tReuse = nullptr;

// A kept buffer of at least `capacity` bytes, or none.
char* TakeKept(size_t capacity, size_t& got) {
  if (tReuse == nullptr) return nullptr;
  return tReuse->Take(capacity, got);
}

// Frees `data`, or keeps it when this thread reuses buffers and it is large.
void Release(char* data, size_t capacity) {
  if (data == nullptr) return;
  if (tReuse != nullptr && capacity >= kKeptBufferMinimum) {
    tReuse->Keep(data, capacity);
    return;
  }
  std::free(data);
}

}  // namespace

TLargeBufferReuse::TLargeBufferReuse() : outer_(tReuse) {
  tReuse = this;
}

TLargeBufferReuse::~TLargeBufferReuse() {
  tReuse = outer_;
  std::free(data_);
}

char* TLargeBufferReuse::Take(size_t capacity, size_t& got) {
  if (data_ == nullptr || capacity_ < capacity) return nullptr;
  char* data = data_;
  got = capacity_;
  data_ = nullptr;
  capacity_ = 0;
  return data;
}

void TLargeBufferReuse::Keep(char* data, size_t capacity) {
  // The larger of the two stays.
  if (capacity > capacity_) {
    std::swap(data, data_);
    std::swap(capacity, capacity_);
  }
  std::free(data);
}

TByteBuffer::TByteBuffer(const TByteBuffer& other) {
  Reserve(other.size_);
  if (other.size_ != 0) std::memcpy(data_, other.data_, other.size_);
  size_ = other.size_;
}

TByteBuffer& TByteBuffer::operator=(const TByteBuffer& other) {
  if (this != &other) {
    TByteBuffer copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TByteBuffer::TByteBuffer(TByteBuffer&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.size_ = other.capacity_ = 0;
}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& other) noexcept {
  if (this != &other) {
    Release(data_, capacity_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

TByteBuffer::~TByteBuffer() {
  Release(data_, capacity_);
}

void TByteBuffer::Reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  if (data_ == nullptr && capacity >= kKeptBufferMinimum) {
    size_t got = 0;
    if (char* kept = TakeKept(capacity, got)) {
      data_ = kept;
      capacity_ = got;
      return;
    }
  }
  // realloc moves a large block by remapping its pages rather than copying.
  void* grown = std::realloc(data_, capacity);
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
}

char* TByteBuffer::Grow(size_t n) {
  if (capacity_ - size_ < n) Reserve(std::max(size_ + n, capacity_ + capacity_ / 2 + 64));
  char* at = data_ + size_;
  size_ += n;
  return at;
}

void TByteBuffer::Append(std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size());
}

void TByteBuffer::Insert(size_t at, std::string_view bytes) {
  const size_t tail = size_ - at;
  Grow(bytes.size());
  std::memmove(data_ + at + bytes.size(), data_ + at, tail);
  if (!bytes.empty()) std::memcpy(data_ + at, bytes.data(), bytes.size());
}

// --- TLineBlock ----------------------------------------------------------

size_t TLineBlock::Count() const {
  return stride_ != 0 ? (text_.size() + stride_ - 1) / stride_ : starts_.size();
}

std::string_view TLineBlock::Line(size_t i) const {
  const size_t start = Start(i);
  const size_t end = (i + 1 < Count() ? Start(i + 1) : text_.size()) - 2;
  return text_.view().substr(start, end - start);
}

void TLineBlock::Reserve(size_t bytes, size_t lines) {
  text_.Reserve(bytes);
  if (stride_ == 0) starts_.reserve(lines);
}

void TLineBlock::MakeIrregular() {
  if (stride_ == 0) return;
  const size_t count = Count();
  starts_.resize(count);
  for (size_t i = 0; i < count; ++i) starts_[i] = i * stride_;
  stride_ = 0;
}

char* TLineBlock::AddLine(size_t n) {
  MakeIrregular();
  starts_.push_back(text_.size());
  char* at = text_.Grow(n + 2);
  at[n] = '\r';
  at[n + 1] = '\n';
  return at;
}

void TLineBlock::AddLine(std::string_view line) {
  char* at = AddLine(line.size());
  if (!line.empty()) std::memcpy(at, line.data(), line.size());
}

void TLineBlock::InsertLine(size_t index, std::string_view line) {
  MakeIrregular();
  if (index >= starts_.size()) {
    AddLine(line);
    return;
  }
  const size_t at = starts_[index];
  std::string piece(line);
  piece.append("\r\n", 2);
  text_.Insert(at, piece);
  starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(index), at);
  for (size_t k = index + 1; k < starts_.size(); ++k) starts_[k] += piece.size();
}

void TLineBlock::AssignUniform(TByteBuffer text, size_t stride) {
  text_ = std::move(text);
  starts_.clear();
  stride_ = stride;
}

// --- TMimeLines ----------------------------------------------------------

std::string_view TMimeLines::operator[](size_t i) const {
  for (const auto& b : blocks_) {
    if (i < b->Count()) return b->Line(i);
    i -= b->Count();
  }
  return {};
}

TLineBlock& TMimeLines::Writable(size_t block) {
  auto& b = blocks_[block];
  if (b.use_count() > 1) b = std::make_shared<TLineBlock>(*b);
  return *b;
}

TLineBlock& TMimeLines::WritableTail() {
  // A shared tail (say, a sub-part's encoded body) is never copied to add a
  // line after it: the line starts a block of its own.
  if (blocks_.empty() || blocks_.back().use_count() > 1) {
    blocks_.push_back(std::make_shared<TLineBlock>());
  }
  return *blocks_.back();
}

void TMimeLines::Add(std::string_view line) {
  WritableTail().AddLine(line);
  ++count_;
}

void TMimeLines::Insert(size_t index, std::string_view line) {
  if (index >= count_) {
    Add(line);
    return;
  }
  size_t bi = 0;
  while (index >= blocks_[bi]->Count()) index -= blocks_[bi++]->Count();
  Writable(bi).InsertLine(index, line);
  ++count_;
}

void TMimeLines::AddLines(const TMimeLines& other) {
  const auto shared = other.blocks_;  // a copy, so that adding a list to itself works
  blocks_.insert(blocks_.end(), shared.begin(), shared.end());
  count_ += other.count_;
}

void TMimeLines::AddBlock(TLineBlock&& block) {
  if (block.Count() == 0) return;
  count_ += block.Count();
  blocks_.push_back(std::make_shared<TLineBlock>(std::move(block)));
}

void TMimeLines::Clear() {
  blocks_.clear();
  count_ = 0;
}

size_t TMimeLines::TextSize() const {
  return std::accumulate(blocks_.begin(), blocks_.end(), size_t{0},
                         [](size_t n, const auto& b) { return n + b->Text().size(); });
}

std::string TMimeLines::Text() const {
  std::string out;
  out.reserve(TextSize());
  ForEachChunk([&](std::string_view chunk) { out.append(chunk); });
  return out;
}

std::vector<std::string> TMimeLines::ToVector() const {
  std::vector<std::string> out;
  out.reserve(count_);
  for (std::string_view line : *this) out.emplace_back(line);
  return out;
}

TMimeLines::const_iterator& TMimeLines::const_iterator::operator++() {
  if (++line_ >= owner_->blocks_[block_]->Count()) {
    ++block_;
    line_ = 0;
  }
  return *this;
}

}  // namespace kurno::mime
