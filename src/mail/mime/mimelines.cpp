#include "mail/mime/mimelines.h"

#include <numeric>

namespace kurno::mime {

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
  TLineBlock& b = Writable(bi);
  const size_t at = b.starts[index];
  const size_t grow = line.size() + 2;
  std::string piece(line);
  piece.append("\r\n", 2);
  b.text.insert(at, piece);
  b.starts.insert(b.starts.begin() + static_cast<std::ptrdiff_t>(index), at);
  for (size_t k = index + 1; k < b.starts.size(); ++k) b.starts[k] += grow;
  ++count_;
}

void TMimeLines::AddLines(const TMimeLines& other) {
  if (&other == this) {
    const auto copy = blocks_;
    blocks_.insert(blocks_.end(), copy.begin(), copy.end());
    count_ *= 2;
    return;
  }
  blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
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
                         [](size_t n, const auto& b) { return n + b->text.size(); });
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

TMimeLines::const_iterator TMimeLines::begin() const {
  return const_iterator(this, 0, 0);
}

TMimeLines::const_iterator& TMimeLines::const_iterator::operator++() {
  if (++line_ >= owner_->blocks_[block_]->Count()) {
    ++block_;
    line_ = 0;
  }
  return *this;
}

}  // namespace kurno::mime
