#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kurno::mime {

// Reuse of large buffers on this thread while an instance lives: the largest
// large buffer (1 MB or more) freed here is kept and handed to the next large
// buffer made here, instead of going back to the system. A batch of messages
// with similar attachments asks for the same sizes again and again; a single
// message gains nothing. Nothing is kept without one, and the kept buffer is
// freed with it. Instances nest; create and destroy one on the same thread.
class TLargeBufferReuse {
 public:
  TLargeBufferReuse();
  ~TLargeBufferReuse();
  TLargeBufferReuse(const TLargeBufferReuse&) = delete;
  TLargeBufferReuse& operator=(const TLargeBufferReuse&) = delete;

  // The kept buffer when it holds at least `capacity` bytes (its size in
  // `got`), else nullptr.
  char* Take(size_t capacity, size_t& got);
  // Takes ownership of `data`: keeps it or frees it.
  void Keep(char* data, size_t capacity);

 private:
  TLargeBufferReuse* outer_;
  char* data_ = nullptr;
  size_t capacity_ = 0;
};

// A growable byte buffer whose new space is not zero-filled first: encoders
// write megabytes straight into it, and each page is touched once.
class TByteBuffer {
 public:
  TByteBuffer() = default;
  TByteBuffer(const TByteBuffer& other);
  TByteBuffer& operator=(const TByteBuffer& other);
  TByteBuffer(TByteBuffer&& other) noexcept;
  TByteBuffer& operator=(TByteBuffer&& other) noexcept;
  ~TByteBuffer();

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }

  void Reserve(size_t capacity);
  // Extends the buffer by `n` bytes and returns where they start; the caller
  // writes them.
  char* Grow(size_t n);
  void Append(std::string_view bytes);
  // Gives back the last `n` bytes.
  void Shrink(size_t n) { size_ -= n; }
  void Clear() { size_ = 0; }
  void Insert(size_t at, std::string_view bytes);

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A run of text lines stored as one buffer: every line is followed by CR LF,
// so the buffer is already the wire form of the lines. Lines of one fixed
// length (Base64 bodies) need no table of where each starts.
class TLineBlock {
 public:
  size_t Count() const;
  std::string_view Line(size_t i) const;
  // The wire form: every line followed by CR LF.
  std::string_view Text() const { return text_.view(); }

  void Reserve(size_t bytes, size_t lines);
  void AddLine(std::string_view line);
  // Adds a line of `n` bytes that the caller writes at the pointer returned;
  // the CR LF after it is written here.
  char* AddLine(size_t n);
  void InsertLine(size_t index, std::string_view line);
  // Takes a buffer of lines that are all `stride` bytes long, CR LF included,
  // except the last, which may be shorter.
  void AssignUniform(TByteBuffer text, size_t stride);
  // The raw buffer, for an encoder that ends its last line itself.
  TByteBuffer& Buffer() { return text_; }

 private:
  size_t Start(size_t i) const { return stride_ != 0 ? i * stride_ : starts_[i]; }
  // Turns a fixed-length block into one with a start table, before a change.
  void MakeIrregular();

  TByteBuffer text_;
  std::vector<size_t> starts_;  // offset of each line, unless stride_ is set
  size_t stride_ = 0;
};

// An ordered list of text lines (the composed message, a part's body, its
// header lines). Blocks are shared between lists and copied only when a list
// that shares one changes it, so a part's encoded body travels up into its
// parent's and the message's lines without being copied: a 25 MB attachment
// is held once in encoded form however deep the tree is.
class TMimeLines {
 public:
  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The line at `i`; empty for an index at or past the count.
  std::string_view operator[](size_t i) const;

  void Add(std::string_view line);
  // Inserts before line `index` (at the end when `index` >= Count()).
  void Insert(size_t index, std::string_view line);
  // Appends every line of `other`, sharing its storage.
  void AddLines(const TMimeLines& other);
  // Appends a finished block, taking its storage.
  void AddBlock(TLineBlock&& block);
  void Clear();

  // Bytes of the wire form: every line followed by CR LF.
  size_t TextSize() const;
  std::string Text() const;
  // Hands the wire form to `sink` piece by piece, without joining it.
  template <class Sink>
  void ForEachChunk(Sink&& sink) const {
    for (const auto& b : blocks_) sink(b->Text());
  }
  std::vector<std::string> ToVector() const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const { return owner_->blocks_[block_]->Line(line_); }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& o) const {
      return block_ == o.block_ && line_ == o.line_;
    }

   private:
    friend class TMimeLines;
    const_iterator(const TMimeLines* owner, size_t block, size_t line)
        : owner_(owner), block_(block), line_(line) {}
    const TMimeLines* owner_ = nullptr;
    size_t block_ = 0;
    size_t line_ = 0;
  };
  const_iterator begin() const { return const_iterator(this, 0, 0); }
  const_iterator end() const { return const_iterator(this, blocks_.size(), 0); }

 private:
  // The last block when this list alone holds it, else a new last block.
  TLineBlock& WritableTail();
  // The block, copied first when another list shares it.
  TLineBlock& Writable(size_t block);

  std::vector<std::shared_ptr<TLineBlock>> blocks_;  // none of them empty
  size_t count_ = 0;
};

}  // namespace kurno::mime
