#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kurno::mime {

// A run of text lines stored as one buffer: every line is followed by CR LF,
// so the buffer is already the wire form of the lines.
struct TLineBlock {
  std::string text;
  std::vector<size_t> starts;  // offset of each line in `text`

  void AddLine(std::string_view line) {
    starts.push_back(text.size());
    text.append(line);
    text.append("\r\n", 2);
  }
  size_t Count() const { return starts.size(); }
  std::string_view Line(size_t i) const {
    const size_t end = (i + 1 < starts.size() ? starts[i + 1] : text.size()) - 2;
    return std::string_view(text).substr(starts[i], end - starts[i]);
  }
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
    for (const auto& b : blocks_) sink(std::string_view(b->text));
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
    std::string_view operator*() const { return (*owner_->blocks_[block_]).Line(line_); }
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
  const_iterator begin() const;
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
