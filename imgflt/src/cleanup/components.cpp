// The connected-component engine: runs of one row at a time, joined with
// the runs of the row above through a union-find of component records; a
// component whose runs stop is handed to the action at once and its record
// and runs are recycled. Components that grow beyond the limits keep only
// their box, so a page-sized background costs one record, not its runs.
#include <algorithm>
#include <bit>
#include <cstring>

#include "cleanup/cleanup.h"
#include "deskew/bits.h"

namespace imgflt::cleanup {
namespace {

constexpr int32_t kNone = -1;

struct Record {
  Box box;
  uint64_t pixels = 0;
  int32_t parent = 0;
  int32_t head = kNone;  // run list (nodes), kNone when empty or not kept
  int32_t tail = kNone;
  int32_t lastRow = -1;  // the last row that holds one of its runs
  bool oversize = false;
  bool done = false;  // handed over (or dropped) in this row
};

struct Node {
  Run run;
  int32_t next = kNone;
};

struct RowRun {
  int32_t x0, x1;  // inclusive
  int32_t label;   // its component (a root when the row was labelled)
  bool continued;  // a run of the next row touches it
};

class Engine {
 public:
  Engine(const Limits& limits, ComponentAction& action) noexcept : limits_(limits), action_(action) {}

  int32_t Scan(const ImageView& bits, Area a, Pixels pixels) noexcept {
    try {
      prev_.reserve(256);
      cur_.reserve(256);
      for (int32_t y = a.top; y < a.bottom; ++y) {
        ExtractRuns(bits.Row(static_cast<uint32_t>(y)), bits.stride, a.left, a.right, pixels == Pixels::Clear);
        Link(y);
        if (int32_t rc = FinishRow(y); rc != 0) return rc;
        std::swap(prev_, cur_);
      }
      cur_.clear();
      return FinishRow(a.bottom);  // every open component ends below the area
    } catch (...) {
      return IMG_FLT_ERR_MEMORY;
    }
  }

 private:
  // The runs of [left, right) of a row, 64 pixels (one big-endian word)
  // at a time: empty words and words inside a run cost one test.
  void ExtractRuns(const uint8_t* row, uint32_t rowBytes, int32_t left, int32_t right, bool clear) {
    cur_.clear();
    const uint64_t flip = clear ? ~uint64_t{0} : 0;
    int32_t start = -1;  // the open run's first pixel
    for (int32_t base = left & ~63; base < right; base += 64) {
      const auto byte = static_cast<uint32_t>(base) >> 3;
      uint64_t v = 0;
      if (rowBytes - byte >= 8) {
        std::memcpy(&v, row + byte, 8);
      } else {
        std::memcpy(&v, row + byte, rowBytes - byte);
      }
      v = (__builtin_bswap64(v) ^ flip);
      if (base < left) v &= ~uint64_t{0} >> (left - base);
      if (right - base < 64) v &= ~(~uint64_t{0} >> (right - base));
      if (start < 0 ? v == 0 : v == ~uint64_t{0}) continue;
      int32_t pos = 0;
      while (pos < 64) {
        if (start < 0) {
          const uint64_t t = v << pos;
          if (t == 0) break;
          pos += std::countl_zero(t);
          start = base + pos;
        } else {
          const uint64_t t = ~v << pos;
          if (t == 0) break;
          pos += std::countl_zero(t);
          cur_.push_back({start, base + pos - 1, kNone, false});
          start = -1;
        }
      }
    }
    if (start >= 0) cur_.push_back({start, right - 1, kNone, false});
  }

  int32_t Find(int32_t i) noexcept {
    while (records_[static_cast<size_t>(i)].parent != i) {
      Record& r = records_[static_cast<size_t>(i)];
      r.parent = records_[static_cast<size_t>(r.parent)].parent;
      i = r.parent;
    }
    return i;
  }

  int32_t NewRecord(const RowRun& r, int32_t y) {
    int32_t id;
    if (!freeRecords_.empty()) {
      id = freeRecords_.back();
      freeRecords_.pop_back();
    } else {
      id = static_cast<int32_t>(records_.size());
      records_.emplace_back();
    }
    Record& rec = records_[static_cast<size_t>(id)];
    rec = Record{};
    rec.parent = id;
    rec.box = {r.x0, y, r.x1, y};
    return id;
  }

  void FreeRuns(Record& rec) noexcept {
    if (rec.head != kNone) {
      nodes_[static_cast<size_t>(rec.tail)].next = freeNode_;
      freeNode_ = rec.head;
    }
    rec.head = rec.tail = kNone;
  }

  bool Over(const Box& b) const noexcept {
    return static_cast<uint32_t>(b.Width()) > limits_.maxWidth || static_cast<uint32_t>(b.Height()) > limits_.maxHeight;
  }

  void AddRun(int32_t id, const RowRun& r, int32_t y) {
    Record& rec = records_[static_cast<size_t>(id)];
    rec.box.left = std::min(rec.box.left, r.x0);
    rec.box.right = std::max(rec.box.right, r.x1);
    rec.box.bottom = std::max(rec.box.bottom, y);
    rec.pixels += static_cast<uint64_t>(r.x1 - r.x0 + 1);
    if (rec.oversize) return;
    if (Over(rec.box)) {
      rec.oversize = true;
      FreeRuns(rec);
      return;
    }
    int32_t n;
    if (freeNode_ != kNone) {
      n = freeNode_;
      freeNode_ = nodes_[static_cast<size_t>(n)].next;
    } else {
      n = static_cast<int32_t>(nodes_.size());
      nodes_.emplace_back();
    }
    nodes_[static_cast<size_t>(n)] = {{r.x0, r.x1, y}, kNone};
    if (rec.tail == kNone) rec.head = n;
    else nodes_[static_cast<size_t>(rec.tail)].next = n;
    rec.tail = n;
  }

  // Joins the components of roots a and b; returns the new root.
  int32_t Join(int32_t a, int32_t b) {
    Record* ra = &records_[static_cast<size_t>(a)];
    Record* rb = &records_[static_cast<size_t>(b)];
    if (rb->pixels > ra->pixels) {
      std::swap(a, b);
      std::swap(ra, rb);
    }
    rb->parent = a;
    ra->box = {std::min(ra->box.left, rb->box.left), std::min(ra->box.top, rb->box.top),
               std::max(ra->box.right, rb->box.right), std::max(ra->box.bottom, rb->box.bottom)};
    ra->pixels += rb->pixels;
    ra->lastRow = std::max(ra->lastRow, rb->lastRow);
    if (!ra->oversize && !rb->oversize && !Over(ra->box)) {
      if (rb->head != kNone) {
        if (ra->tail == kNone) ra->head = rb->head;
        else nodes_[static_cast<size_t>(ra->tail)].next = rb->head;
        ra->tail = rb->tail;
      }
      rb->head = rb->tail = kNone;
    } else {
      ra->oversize = true;
      FreeRuns(*ra);
      FreeRuns(*rb);
    }
    joined_.push_back(b);
    return a;
  }

  // Labels the runs of the current row from the overlapping runs above
  // and stamps their components with the row.
  void Link(int32_t y) {
    size_t p = 0;
    for (RowRun& c : cur_) {
      // Runs above that end left of c's corner can touch no later run.
      while (p < prev_.size() && prev_[p].x1 + 1 < c.x0) ++p;
      int32_t label = kNone;
      for (size_t q = p; q < prev_.size() && prev_[q].x0 <= c.x1 + 1; ++q) {
        prev_[q].continued = true;
        const int32_t r = Find(prev_[q].label);
        if (label == kNone) label = r;
        else if (r != label) label = Join(label, r);
      }
      if (label == kNone) label = NewRecord(c, y);
      c.label = label;
      records_[static_cast<size_t>(label)].lastRow = y;
      AddRun(label, c, y);
    }
    // Joins leave earlier labels of this row pointing at joined records,
    // which are recycled at the row's end.
    if (!joined_.empty())
      for (RowRun& c : cur_) c.label = Find(c.label);
  }

  // Hands over the components of the row above that the current row
  // (y) does not continue, then recycles what this row finished with.
  int32_t FinishRow(int32_t y) {
    int32_t rc = 0;
    for (const RowRun& r : prev_) {
      if (r.continued) continue;  // its component goes on
      const int32_t id = Find(r.label);
      Record& rec = records_[static_cast<size_t>(id)];
      if (rec.done || rec.lastRow == y) continue;
      rec.done = true;
      finished_.push_back(id);
      if (rc != 0 || rec.oversize) continue;
      if (static_cast<uint32_t>(rec.box.Width()) < limits_.minWidth ||
          static_cast<uint32_t>(rec.box.Height()) < limits_.minHeight)
        continue;
      runs_.clear();
      for (int32_t n = rec.head; n != kNone; n = nodes_[static_cast<size_t>(n)].next)
        runs_.push_back(nodes_[static_cast<size_t>(n)].run);
      Component c{rec.box, rec.pixels, runs_};
      rc = action_.Finished(c);
    }
    for (int32_t id : finished_) {
      FreeRuns(records_[static_cast<size_t>(id)]);
      freeRecords_.push_back(id);
    }
    // Records joined into others were only reachable through the row above.
    for (int32_t id : joined_) freeRecords_.push_back(id);
    finished_.clear();
    joined_.clear();
    return rc;
  }

  const Limits limits_;
  ComponentAction& action_;
  std::vector<Record> records_;
  std::vector<int32_t> freeRecords_;
  std::vector<Node> nodes_;
  int32_t freeNode_ = kNone;
  std::vector<RowRun> prev_, cur_;
  std::vector<int32_t> finished_, joined_;
  std::vector<Run> runs_;
};

class RectangleList final : public ComponentAction {
 public:
  explicit RectangleList(std::vector<HUX_RECT>* rects) noexcept : rects_(rects) {}
  int32_t Finished(const Component& c) noexcept override {
    const HUX_RECT r{c.box.left, c.box.top, c.box.right + 1, c.box.bottom + 1};
    auto inside = [](const HUX_RECT& in, const HUX_RECT& out) {
      return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
    };
    for (const HUX_RECT& listed : *rects_)
      if (inside(r, listed)) return 0;
    try {
      std::erase_if(*rects_, [&](const HUX_RECT& listed) { return inside(listed, r); });
      rects_->push_back(r);
    } catch (...) {
      return IMG_FLT_ERR_MEMORY;
    }
    return 0;
  }

 private:
  std::vector<HUX_RECT>* rects_;
};

class SpeckEraser final : public ComponentAction {
 public:
  SpeckEraser(const ImageView& bits, bool set) noexcept : bits_(bits), set_(set) {}
  int32_t Finished(const Component& c) noexcept override {
    for (const Run& r : c.runs) {
      uint8_t* row = bits_.Row(static_cast<uint32_t>(r.y));
      if (set_) deskew::bits::Fill(row, r.x0, r.x1 + 1);
      else deskew::bits::Clear(row, r.x0, r.x1 + 1);
    }
    return 0;
  }

 private:
  ImageView bits_;
  bool set_;
};

Area Clip(const ImageView& v, Area a) noexcept {
  a.left = std::max(a.left, 0);
  a.top = std::max(a.top, 0);
  a.right = std::min(a.right, static_cast<int32_t>(v.width));
  a.bottom = std::min(a.bottom, static_cast<int32_t>(v.height));
  return a;
}

}  // namespace

int32_t FindComponents(const ImageView& bits, const Area& area, Pixels pixels, const Limits& limits,
                       ComponentAction& action) noexcept {
  if (bits.bitsPixel != 1 || !bits.Valid()) return IMG_FLT_ERR_UNSUPPORTED;
  const Area a = Clip(bits, area);
  if (a.Empty()) return 0;
  Engine engine(limits, action);
  return engine.Scan(bits, a, pixels);
}

int32_t CollectRectangles(const ImageView& bits, const Area& area, Pixels pixels, const Limits& limits,
                          std::vector<HUX_RECT>* rects) noexcept {
  RectangleList list(rects);
  return FindComponents(bits, area, pixels, limits, list);
}

int32_t RemoveSpecks(const ImageView& bits, uint32_t maxSize, Pixels pixels) noexcept {
  if (maxSize == 0) return 0;
  Limits limits;
  limits.maxWidth = limits.maxHeight = maxSize;
  SpeckEraser eraser(bits, pixels == Pixels::Clear);
  return FindComponents(bits, {0, 0, static_cast<int32_t>(bits.width), static_cast<int32_t>(bits.height)}, pixels,
                        limits, eraser);
}

}  // namespace imgflt::cleanup
