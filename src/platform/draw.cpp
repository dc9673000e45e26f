// Drawing operations: image and mask handles, image draws, primitives and
// the mask screen, all through the compositor into the frame.
//
// Choices of this platform:
// - Transparent flag 1 honours the transparent colour and the image's alpha;
//   flag 0 draws every pixel of the image opaque, as stored.
// - draw_image_rotated with angle 0 and scale 1 snaps the top-left corner to
//   the nearest whole pixel and copies without filtering; every other
//   scaled or rotated draw samples with the filter of set_draw_filter.
// - A stretch box given right-to-left or bottom-to-top mirrors the image.
// - Lines leave out their end point, so lines joined end to end blend each
//   pixel once; thicker lines are filled quadrilaterals.
// - Masks: a mask pixel's value is its brightness (largest of red, green and
//   blue) times its alpha; pixels of the transparent colour are 0. White
//   opens drawing, black keeps it closed, greys let part of a draw through.
//   AND keeps the smaller value, OR the larger, copy the mask's own, all
//   inside the mask image's rectangle only.
#include "platform/draw.h"

#include <algorithm>
#include <sched.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/compositor.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/internal.h"
#include "platform/log.h"

namespace {

struct MaskImage {
  int w = 0, h = 0;
  std::vector<uint8_t> values;
};

struct DrawUnit {
  HandleTable<Image> images;
  HandleTable<MaskImage> masks{mask_handle_base};
};

DrawUnit& unit() {
  static DrawUnit* instance = new DrawUnit;
  return *instance;
}

// A picture that does not load is named on the error log, unless nothing is
// there at all: numbered series end at their first missing file, and the
// callers that need a picture say so themselves.
void report_unloaded(const char* path, bool read) {
  if (read)
    error_log("picture %s cannot be read: no PNG or BMP picture, or a damaged one\n", path);
  else
    report_open_failure("picture", path, OpenReport::unless_missing);
}

bool load_decoded(const char* path, DecodedImage& out) {
  if (!path) return false;
  std::vector<uint8_t> bytes;
  if (!file_read_all(path, bytes)) {
    report_unloaded(path, false);
    return false;
  }
  if (decode_image(bytes.data(), bytes.size(), out)) return true;
  report_unloaded(path, true);
  return false;
}

}  // namespace

// A picture loaded (its file read, its size known) and waiting to be
// decoded, by a worker thread or by the first draw that needs it, whichever
// comes first. Workers take the pictures in the order they were loaded,
// which is the order the scenes first draw them.
struct ImageDecode {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  int w = 0, h = 0;
  int trans_r = -1, trans_g = -1, trans_b = -1;
  std::atomic<int> state{0};  // 0 waiting, 1 decoding, 2 done, 3 failed
  std::unique_ptr<Image> result;
  // Pixel bytes a worker decoded ahead, counted against the budget until
  // the picture is first drawn; and the pool's generation it belongs to.
  size_t ahead_bytes = 0;
  unsigned generation = 0;
};

namespace {

// Pictures decoded ahead and not drawn yet hold at most this many bytes:
// the workers wait while they do, and go on as the scenes draw them.
// Pictures that the scenes reach later are decoded then (or by the draw).
constexpr size_t decode_ahead_budget = size_t{64} << 20;

struct DecodePool {
  std::mutex mutex;
  std::condition_variable work, done;
  std::deque<std::shared_ptr<ImageDecode>> queue;
  int threads = 0;
  size_t ahead_bytes = 0;
  unsigned generation = 0;  // raised when every image is deleted
};

DecodePool& pool() {
  static DecodePool* instance = new DecodePool;  // workers never stop: never destroyed
  return *instance;
}

// One worker fewer than the processors this process may run on, at least
// one and at most three: the game's own thread keeps one for itself, and
// more workers would only contend with it for the memory they all fill.
int worker_count() {
  cpu_set_t set;
  int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                          : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cpus - 1, 1, 3);
}

void run_decode(ImageDecode& job, bool ahead) {
  auto img = std::make_unique<Image>();
  img->trans_r = job.trans_r, img->trans_g = job.trans_g, img->trans_b = job.trans_b;
  allocate_image(*img, job.w, job.h);
  const uint8_t* data = job.bytes->data();
  const size_t size = job.bytes->size();
  uint32_t* rows = img->keyed.data() + img->stride + 1;
  const size_t stride = static_cast<size_t>(img->stride);
  bool ok = is_png(data, size) ? decode_png_into(data, size, job.w, job.h, rows, stride)
                               : decode_bmp_into(data, size, job.w, job.h, rows, stride);
  if (ok) {
    finish_image(*img);
    // Colours under partial alpha do not survive the premultiplication: the
    // file stays for the opaque set, should it ever be drawn.
    if (img->has_transparent && !img->keyed_only) img->source = job.bytes;
    job.result = std::move(img);
  }
  job.bytes.reset();
  DecodePool& p = pool();
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (ok && ahead && job.generation == p.generation) {
      job.ahead_bytes = job.result->keyed.size() * sizeof(uint32_t);
      p.ahead_bytes += job.ahead_bytes;
    }
    job.state = ok ? 2 : 3;
  }
  p.done.notify_all();
}

void decode_worker() {
  DecodePool& p = pool();
  for (;;) {
    std::shared_ptr<ImageDecode> job;
    {
      std::unique_lock<std::mutex> lock(p.mutex);
      p.work.wait(lock, [&] { return !p.queue.empty() && p.ahead_bytes < decode_ahead_budget; });
      job = std::move(p.queue.front());
      p.queue.pop_front();
    }
    int expected = 0;
    if (job->state.compare_exchange_strong(expected, 1)) run_decode(*job, true);
  }
}

void schedule_decode(std::shared_ptr<ImageDecode> job) {
  DecodePool& p = pool();
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.threads == 0) {
      p.threads = worker_count();
      for (int t = 0; t < p.threads; t++) std::thread(decode_worker).detach();
    }
    job->generation = p.generation;
    p.queue.push_back(std::move(job));
  }
  p.work.notify_one();
}

// Pictures of the images deleted are not decoded any more.
void drop_waiting_decodes() {
  std::lock_guard<std::mutex> lock(pool().mutex);
  pool().queue.clear();
  pool().generation++;
  pool().ahead_bytes = 0;
}

// Makes sure the image's pixels are there, decoding them now or waiting for
// the worker that is at it. false for a picture whose data proved broken.
bool ensure_decoded(Image& img) {
  if (!img.pending) return !img.broken;
  std::shared_ptr<ImageDecode> job = std::move(img.pending);
  int expected = 0;
  if (job->state.compare_exchange_strong(expected, 1)) {
    run_decode(*job, false);
  } else {
    DecodePool& p = pool();
    std::unique_lock<std::mutex> lock(p.mutex);
    p.done.wait(lock, [&] { return job->state.load() >= 2; });
    // Drawn now: no longer ahead of the scenes.
    if (job->ahead_bytes && job->generation == p.generation) {
      p.ahead_bytes -= job->ahead_bytes;
      lock.unlock();
      p.work.notify_all();
    }
  }
  if (job->state.load() != 2) {
    img.broken = true;
    return false;
  }
  Image& r = *job->result;
  img.keyed = std::move(r.keyed);
  img.spans = std::move(r.spans);
  img.has_transparent = r.has_transparent;
  img.keyed_only = r.keyed_only;
  img.source = std::move(r.source);
  return true;
}

// The image of a handle, ready for a draw with the transparent flag `trans`;
// null when there is none to draw.
const Image* drawable(int handle, int trans) {
  Image* img = unit().images.get(handle);
  if (!img || !ensure_decoded(*img)) return nullptr;
  if (!trans && img->has_transparent && img->opaque.empty()) {
    DecodedImage straight;
    if (!img->keyed_only && img->source &&
        decode_image(img->source->data(), img->source->size(), straight) &&
        straight.w == img->w && straight.h == img->h) {
      img->opaque.resize(img->keyed.size());
      std::fill(img->opaque.begin(), img->opaque.end(), 0u);
      for (int y = 0; y < img->h; y++) {
        const uint32_t* src = straight.pixels.data() + static_cast<size_t>(y) * img->w;
        uint32_t* o = img->opaque.data() + static_cast<size_t>(y + 1) * img->stride + 1;
        for (int x = 0; x < img->w; x++) o[x] = src[x] | 0xFF000000u;
      }
    } else {
      make_opaque_from_keyed(*img);
    }
    img->source.reset();
  }
  return img;
}

// Whole pixel of a coordinate (draw positions truncate like the game's).
int whole(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Affine draw of the whole image: picture point (ox, oy) at (x, y), scaled,
// rotated clockwise; the image is mirrored within its own width first.
void draw_transformed(const Image& img, double x, double y, double ox, double oy, double sx,
                      double sy, double angle, bool mirror, bool trans) {
  double c = std::cos(angle), s = std::sin(angle);
  // Forward: frame = (x, y) + R * S * (p - o), with p the picture point.
  auto fwd = [&](double px, double py, double& fx, double& fy) {
    double ax = (px - ox) * sx, ay = (py - oy) * sy;
    fx = x + c * ax - s * ay;
    fy = y + s * ax + c * ay;
  };
  double xs[4], ys[4];
  fwd(0, 0, xs[0], ys[0]);
  fwd(img.w, 0, xs[1], ys[1]);
  fwd(0, img.h, xs[2], ys[2]);
  fwd(img.w, img.h, xs[3], ys[3]);
  double minx = *std::min_element(xs, xs + 4), maxx = *std::max_element(xs, xs + 4);
  double miny = *std::min_element(ys, ys + 4), maxy = *std::max_element(ys, ys + 4);
  if (!(maxx > -1 && minx < frame_width + 1 && maxy > -1 && miny < frame_height + 1)) return;
  int bx0 = static_cast<int>(std::floor(std::max(minx, -2.0))) - 1;
  int by0 = static_cast<int>(std::floor(std::max(miny, -2.0))) - 1;
  int bx1 = static_cast<int>(std::ceil(std::min(maxx, frame_width + 2.0))) + 1;
  int by1 = static_cast<int>(std::ceil(std::min(maxy, frame_height + 2.0))) + 1;
  // Inverse: p = o + S^-1 R^-1 (frame - (x, y)); mirroring maps u to w - u.
  double inv[6];
  inv[0] = c / sx, inv[1] = s / sx, inv[2] = ox - (c * x + s * y) / sx;
  inv[3] = -s / sy, inv[4] = c / sy, inv[5] = oy - (-s * x + c * y) / sy;
  if (mirror) {
    inv[0] = -inv[0], inv[1] = -inv[1], inv[2] = img.w - inv[2];
  }
  comp_image_affine(img, inv, bx0, by0, bx1, by1, trans, draw_state().filter != 0,
                    current_blend());
}

void plot(int x, int y, uint32_t colour, const BlendOp& op) {
  comp_fill_span(y, x, x + 1, colour, op);
}

// Filled triangle by pixel centres (top-left fill rule).
void fill_triangle(double x1, double y1, double x2, double y2, double x3, double y3,
                   uint32_t colour, const BlendOp& op) {
  double area = (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1);
  if (area == 0 || !std::isfinite(area)) return;
  int ytop = std::max(0, static_cast<int>(std::ceil(std::min({y1, y2, y3}) - 0.5)));
  int ybot = std::min(frame_height - 1,
                      static_cast<int>(std::ceil(std::max({y1, y2, y3}) - 0.5)) - 1);
  const double px[3] = {x1, x2, x3}, py[3] = {y1, y2, y3};
  for (int y = ytop; y <= ybot; y++) {
    double yc = y + 0.5, lo = 1e18, hi = -1e18;
    for (int e = 0; e < 3; e++) {
      double ax = px[e], ay = py[e], bx = px[(e + 1) % 3], by = py[(e + 1) % 3];
      if ((ay <= yc && by > yc) || (by <= yc && ay > yc)) {
        double xi = ax + (yc - ay) * (bx - ax) / (by - ay);
        lo = std::min(lo, xi), hi = std::max(hi, xi);
      }
    }
    if (lo > hi) continue;
    int xa = static_cast<int>(std::ceil(std::clamp(lo, -1e6, 1e6) - 0.5));
    int xb = static_cast<int>(std::ceil(std::clamp(hi, -1e6, 1e6) - 0.5));
    comp_fill_span(y, xa, xb, colour, op);
  }
}

// Half-width of a disc of radius r at row offset dy (pixels with
// dx * dx + dy * dy <= r * r), or -1 outside.
int disc_half(int r, int dy) {
  int64_t q = static_cast<int64_t>(r) * r - static_cast<int64_t>(dy) * dy;
  if (q < 0) return -1;
  int64_t h = static_cast<int64_t>(std::sqrt(static_cast<double>(q)));
  while (h * h > q) h--;
  while ((h + 1) * (h + 1) <= q) h++;
  return static_cast<int>(h);
}

}  // namespace

void draw_reset_all() {
  drop_waiting_decodes();
  unit().images.clear();
  unit().masks.clear();
  mask_screen_delete();
}

void draw_images_delete_all() {
  drop_waiting_decodes();
  unit().images.remove_all();
}

int load_image(const char* path, int) {
  int handle = -1;
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  const DrawState& d = draw_state();
  int w = 0, h = 0;
  // The size now, the pixels later.
  bool read = path && file_read_all(path, *bytes);
  if (read && (is_png(bytes->data(), bytes->size()) ? png_size(bytes->data(), bytes->size(), w, h)
                                                    : bmp_size(bytes->data(), bytes->size(), w, h))) {
    auto job = std::make_shared<ImageDecode>();
    job->bytes = std::move(bytes);
    job->w = w, job->h = h;
    job->trans_r = d.trans_r, job->trans_g = d.trans_g, job->trans_b = d.trans_b;
    auto img = std::make_unique<Image>();
    img->w = w, img->h = h, img->stride = w + 2;
    img->trans_r = d.trans_r, img->trans_g = d.trans_g, img->trans_b = d.trans_b;
    img->pending = job;
    handle = unit().images.add(std::move(img));
    schedule_decode(std::move(job));
  } else if (path) {
    report_unloaded(path, read);
  }
  trace_call("load_image(%s) = %d", path ? path : "", handle);
  return handle;
}

int image_decode_threads() { return pool().threads ? pool().threads : worker_count(); }

int add_image_pixels(int w, int h, const uint32_t* straight) {
  if (w <= 0 || h <= 0 || w > max_image_side || h > max_image_side || !straight) return -1;
  const DrawState& d = draw_state();
  return unit().images.add(make_image(w, h, straight, d.trans_r, d.trans_g, d.trans_b));
}

int image_size(int handle, int* w, int* h) {
  const Image* img = unit().images.get(handle);
  if (w) *w = img ? img->w : 0;
  if (h) *h = img ? img->h : 0;
  return img ? 0 : -1;
}

int set_transparent_colour(int r, int g, int b) {
  trace_call("set_transparent_colour(%d, %d, %d)", r, g, b);
  DrawState& d = draw_state();
  d.trans_r = std::clamp(r, 0, 255), d.trans_g = std::clamp(g, 0, 255),
  d.trans_b = std::clamp(b, 0, 255);
  return 0;
}

int draw_image(int x, int y, int handle, int trans) {
  trace_draw("draw_image(%d, %d, %d, %d)", x, y, handle, trans);
  const Image* img = drawable(handle, trans);
  if (!img) return -1;
  comp_image(*img, x, y, 0, 0, img->w, img->h, trans != 0, false, current_blend());
  return 0;
}

int draw_image_stretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  trace_draw("draw_image_stretched(%d, %d, %d, %d, %d, %d)", x1, y1, x2, y2, handle, trans);
  const Image* img = drawable(handle, trans);
  if (!img) return -1;
  if (x1 == x2 || y1 == y2) return 0;
  if (x2 - x1 == img->w && y2 - y1 == img->h) {
    comp_image(*img, x1, y1, 0, 0, img->w, img->h, trans != 0, false, current_blend());
    return 0;
  }
  double sx = static_cast<double>(img->w) / (static_cast<double>(x2) - x1);
  double sy = static_cast<double>(img->h) / (static_cast<double>(y2) - y1);
  double inv[6] = {sx, 0, -x1 * sx, 0, sy, -y1 * sy};
  comp_image_affine(*img, inv, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                    std::max(y1, y2), trans != 0, draw_state().filter != 0, current_blend());
  return 0;
}

int draw_image_part(int dx, int dy, int sx, int sy, int w, int h, int handle, int trans) {
  trace_draw("draw_image_part(%d, %d, %d, %d, %d, %d, %d, %d)", dx, dy, sx, sy, w, h, handle,
             trans);
  const Image* img = drawable(handle, trans);
  if (!img) return -1;
  // Only the part of the source rectangle inside the image is drawn, at the
  // place it would have had.
  int x0 = std::max(sx, 0), y0 = std::max(sy, 0);
  int x1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(sx) + w, img->w));
  int y1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(sy) + h, img->h));
  if (x0 >= x1 || y0 >= y1) return 0;
  comp_image(*img, dx + (x0 - sx), dy + (y0 - sy), x0, y0, x1 - x0, y1 - y0, trans != 0, false,
             current_blend());
  return 0;
}

int draw_image_rotated(double cx, double cy, double scale, double angle, int handle, int trans,
                       int mirror) {
  trace_draw("draw_image_rotated(%g, %g, %g, %g, %d, %d, %d)", cx, cy, scale, angle, handle,
             trans, mirror);
  const Image* img = drawable(handle, trans);
  if (!img) return -1;
  if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(angle) || !std::isfinite(cx) ||
      !std::isfinite(cy))
    return 0;
  if (angle == 0 && scale == 1) {
    comp_image(*img, whole(cx - img->w / 2.0), whole(cy - img->h / 2.0), 0, 0, img->w, img->h,
               trans != 0, mirror != 0, current_blend());
    return 0;
  }
  draw_transformed(*img, cx, cy, img->w / 2.0, img->h / 2.0, scale, scale, angle, mirror != 0,
                   trans != 0);
  return 0;
}

int draw_image_rotated_about(double x, double y, double ox, double oy, double scale, double angle,
                             int handle, int trans, int mirror) {
  trace_draw("draw_image_rotated_about(%g, %g, %g, %g, %g, %g, %d, %d, %d)", x, y, ox, oy, scale,
             angle, handle, trans, mirror);
  const Image* img = drawable(handle, trans);
  if (!img) return -1;
  if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(angle) || !std::isfinite(x) ||
      !std::isfinite(y) || !std::isfinite(ox) || !std::isfinite(oy))
    return 0;
  if (angle == 0 && scale == 1) {
    comp_image(*img, whole(x - ox), whole(y - oy), 0, 0, img->w, img->h, trans != 0, mirror != 0,
               current_blend());
    return 0;
  }
  draw_transformed(*img, x, y, ox, oy, scale, scale, angle, mirror != 0, trans != 0);
  return 0;
}

int set_blend_mode(int mode, int param) {
  trace_call("set_blend_mode(%d, %d)", mode, param);
  draw_state().blend_mode = mode;
  draw_state().blend_param = std::clamp(param, 0, 255);
  return 0;
}

int set_draw_brightness(int r, int g, int b) {
  trace_call("set_draw_brightness(%d, %d, %d)", r, g, b);
  DrawState& d = draw_state();
  d.bright_r = std::clamp(r, 0, 255), d.bright_g = std::clamp(g, 0, 255),
  d.bright_b = std::clamp(b, 0, 255);
  return 0;
}

int make_colour(int r, int g, int b) {
  return static_cast<int>(0xFF000000u | (std::clamp(r, 0, 255) << 16) |
                          (std::clamp(g, 0, 255) << 8) | std::clamp(b, 0, 255));
}

int draw_box(int x1, int y1, int x2, int y2, int colour, int filled) {
  trace_draw("draw_box(%d, %d, %d, %d, 0x%06X, %d)", x1, y1, x2, y2,
             static_cast<unsigned>(colour) & 0xFFFFFFu, filled);
  if (x1 >= x2 || y1 >= y2) return 0;
  BlendOp op = current_blend();
  uint32_t c = static_cast<uint32_t>(colour);
  int ya = std::max(y1, 0), yb = std::min(y2, frame_height);
  if (filled) {
    comp_fill_rect(x1, ya, x2, yb, c, op);
    return 0;
  }
  for (int y = ya; y < yb; y++) {
    if (y == y1 || y == y2 - 1) {
      comp_fill_span(y, x1, x2, c, op);
    } else {
      comp_fill_span(y, x1, x1 + 1, c, op);
      if (x2 - 1 > x1) comp_fill_span(y, x2 - 1, x2, c, op);
    }
  }
  return 0;
}

int draw_line(int x1, int y1, int x2, int y2, int colour, int thickness) {
  trace_draw("draw_line(%d, %d, %d, %d, 0x%06X, %d)", x1, y1, x2, y2,
             static_cast<unsigned>(colour) & 0xFFFFFFu, thickness);
  BlendOp op = current_blend();
  uint32_t c = static_cast<uint32_t>(colour);
  if (thickness > 1) {
    double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    if (len == 0) return 0;
    double nx = -dy / len * thickness / 2.0, ny = dx / len * thickness / 2.0;
    double ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
    fill_triangle(ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, c, op);
    fill_triangle(ax + nx, ay + ny, bx - nx, by - ny, ax - nx, ay - ny, c, op);
    return 0;
  }
  // Bresenham, end point left out.
  int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1), dy = -std::llabs(static_cast<int64_t>(y2) - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int64_t err = dx + dy;
  int x = x1, y = y1;
  int64_t steps = std::max(dx, -dy);
  for (int64_t i = 0; i < steps; i++) {
    if (x >= 0 && x < frame_width && y >= 0 && y < frame_height) plot(x, y, c, op);
    int64_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
  return 0;
}

int draw_circle(int x, int y, int r, int colour, int filled) {
  trace_draw("draw_circle(%d, %d, %d, 0x%06X, %d)", x, y, r,
             static_cast<unsigned>(colour) & 0xFFFFFFu, filled);
  if (r < 0 || r > 1 << 20) return 0;
  BlendOp op = current_blend();
  uint32_t c = static_cast<uint32_t>(colour);
  int top = std::max(-r, -y), bottom = std::min(r, frame_height - 1 - y);
  for (int dy = top; dy <= bottom; dy++) {
    int h = disc_half(r, dy);
    if (filled) {
      comp_fill_span(y + dy, x - h, x + h + 1, c, op);
      continue;
    }
    // Outline: the disc's pixels with a neighbour outside it.
    int inner = std::min({disc_half(r, dy - 1), disc_half(r, dy + 1), h - 1});
    if (inner < 0) {
      comp_fill_span(y + dy, x - h, x + h + 1, c, op);
    } else {
      comp_fill_span(y + dy, x - h, x - inner, c, op);
      comp_fill_span(y + dy, x + inner + 1, x + h + 1, c, op);
    }
  }
  return 0;
}

int draw_triangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour, int filled) {
  trace_draw("draw_triangle(%d, %d, %d, %d, %d, %d, 0x%06X, %d)", x1, y1, x2, y2, x3, y3,
             static_cast<unsigned>(colour) & 0xFFFFFFu, filled);
  if (!filled) {
    draw_line(x1, y1, x2, y2, colour, 1);
    draw_line(x2, y2, x3, y3, colour, 1);
    draw_line(x3, y3, x1, y1, colour, 1);
    return 0;
  }
  // Pixel centres sit at whole coordinates + 0.5: the corners name pixels.
  fill_triangle(x1 + 0.5, y1 + 0.5, x2 + 0.5, y2 + 0.5, x3 + 0.5, y3 + 0.5,
                static_cast<uint32_t>(colour), current_blend());
  return 0;
}

int delete_mask(int mask) {
  trace_call("delete_mask(%d)", mask);
  if (!unit().masks.get(mask)) return -1;
  unit().masks.remove(mask);
  return 0;
}

int load_mask(const char* path) {
  DecodedImage decoded;
  int handle = -1;
  if (load_decoded(path, decoded)) {
    auto m = std::make_unique<MaskImage>();
    m->w = decoded.w;
    m->h = decoded.h;
    m->values.resize(decoded.pixels.size());
    const DrawState& d = draw_state();
    uint32_t key = d.trans_r >= 0 ? static_cast<uint32_t>((d.trans_r << 16) | (d.trans_g << 8) |
                                                          d.trans_b)
                                  : 0xFFFFFFFFu;
    for (size_t i = 0; i < decoded.pixels.size(); i++) {
      uint32_t p = decoded.pixels[i];
      uint32_t lit = std::max({(p >> 16) & 255, (p >> 8) & 255, p & 255});
      uint32_t v = lit * (p >> 24) + 128;
      m->values[i] = (p & 0xFFFFFFu) == key ? 0 : static_cast<uint8_t>((v + (v >> 8)) >> 8);
    }
    handle = unit().masks.add(std::move(m));
  }
  trace_call("load_mask(%s) = %d", path ? path : "", handle);
  return handle;
}

int create_mask_screen() {
  trace_call("create_mask_screen()");
  mask_screen_create();
  return 0;
}

int delete_mask_screen() {
  trace_call("delete_mask_screen()");
  mask_screen_delete();
  return 0;
}

int draw_mask(int x, int y, int mask, int mode) {
  trace_call("draw_mask(%d, %d, %d, %d)", x, y, mask, mode);
  const MaskImage* m = unit().masks.get(mask);
  uint8_t* screen = mask_screen();
  if (!m || !screen) return -1;
  int x0 = std::max(x, 0), x1 = std::min<int64_t>(static_cast<int64_t>(x) + m->w, frame_width);
  int y0 = std::max(y, 0), y1 = std::min<int64_t>(static_cast<int64_t>(y) + m->h, frame_height);
  for (int row = y0; row < y1; row++) {
    uint8_t* d = screen + row * frame_pitch;
    const uint8_t* s = m->values.data() + static_cast<size_t>(row - y) * m->w;
    for (int col = x0; col < x1; col++) {
      uint8_t v = s[col - x];
      if (mode == 0) d[col] = std::min(d[col], v);
      else if (mode == 1) d[col] = std::max(d[col], v);
      else d[col] = v;
    }
  }
  return 0;
}
