// Span kernels and row fetchers of the compositor (see compositor.h).
#include "platform/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORR_AVX2_KERNELS 1
#include <immintrin.h>
#else
#define KORR_AVX2_KERNELS 0
#endif

namespace {

constexpr int row_capacity = clip_x1 - clip_x0;

// Scratch rows: drawing is single-threaded and a draw never nests.
uint32_t fetch_row[row_capacity + 4];
uint32_t solid_row[row_capacity + 4];
uint32_t solid_colour = 0;
int solid_length = 0;
uint8_t cover_row[row_capacity + 4];

struct MaskScreen {
  std::unique_ptr<uint8_t[]> values;
  bool active = false;
  bool suspended = false;
};
MaskScreen mask;

// ---- kernels ------------------------------------------------------------------
//
// Three kernel sets compute the same pixels: plain C++ (the reference, and
// the fallback of builds without SSE2), SSE2 (four pixels a step) and AVX2
// (eight pixels a step, chosen at run time on machines that have it).

enum KernelMode { k_over = 0, k_add = 2, k_invert = 10 };

struct KernelConsts {
  int bright_r, bright_g, bright_b, param;
#if defined(__SSE2__)
  __m128i bright16;  // B G R 255 per pixel, two pixels
  __m128i param16;
#endif
};

using KernelFn = void (*)(uint32_t* d, const uint32_t* s, const uint8_t* c, int n,
                          const KernelConsts& k);

int detect_kernel_level() {
  int level = 0;
#if defined(__SSE2__)
  level = 1;
#endif
#if KORR_AVX2_KERNELS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) level = 2;
#endif
  return level;
}
const int best_kernel_level = detect_kernel_level();
int kernel_level = best_kernel_level;

namespace plain {

inline uint32_t mul255(uint32_t a, uint32_t b) {
  uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

template <int Mode, bool Cover, bool Bright, bool Param, bool Rev>
void kernel(uint32_t* d, const uint32_t* s, const uint8_t* c, int n, const KernelConsts& k) {
  for (int i = 0; i < n; i++) {
    uint32_t p = Rev ? s[-i] : s[i];
    if (!p) continue;
    uint32_t ch[4] = {p & 255, (p >> 8) & 255, (p >> 16) & 255, p >> 24};  // B G R A
    for (int j = 0; j < 4; j++) {
      if (Cover) ch[j] = mul255(ch[j], c[i]);
    }
    if (Mode == k_invert)
      for (int j = 0; j < 3; j++) ch[j] = ch[3] - ch[j];
    if (Bright) {
      ch[0] = mul255(ch[0], k.bright_b);
      ch[1] = mul255(ch[1], k.bright_g);
      ch[2] = mul255(ch[2], k.bright_r);
    }
    if (Param)
      for (int j = 0; j < 4; j++) ch[j] = mul255(ch[j], k.param);
    uint32_t q = d[i];
    uint32_t out = 0;
    for (int j = 0; j < 3; j++) {
      uint32_t dc = (q >> (8 * j)) & 255;
      uint32_t v = Mode == k_add ? dc + ch[j] : ch[j] + mul255(dc, 255 - ch[3]);
      out |= std::min<uint32_t>(v, 255) << (8 * j);
    }
    d[i] = out | 0xFF000000u;
  }
}

// Bilinear sample of the 2 x 2 pixels at p with 7-bit weights fx, fy.
inline uint32_t bilinear_sample(const uint32_t* p, int stride, uint32_t fx, uint32_t fy) {
  uint32_t out = 0;
  for (int k = 0; k < 32; k += 8) {
    int a = (p[0] >> k) & 255, b = (p[1] >> k) & 255, c = (p[stride] >> k) & 255,
        d = (p[stride + 1] >> k) & 255;
    int l = a + (((c - a) * static_cast<int>(fy)) >> 7);
    int r = b + (((d - b) * static_cast<int>(fy)) >> 7);
    out |= static_cast<uint32_t>(l + (((r - l) * static_cast<int>(fx)) >> 7)) << k;
  }
  return out;
}

}  // namespace plain

#if defined(__SSE2__)
namespace sse2 {

// (x + (x >> 8)) >> 8 of x = a b + 128 is (x 257) >> 16 exactly: x + x / 256
// and x + floor(x / 256) have the same integer part, so dividing by 256 floors
// both alike.
inline __m128i mul255(__m128i a, __m128i b) {
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(x, _mm_set1_epi16(257));
}
inline __m128i alpha16(__m128i x) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)),
                             _MM_SHUFFLE(3, 3, 3, 3));
}

// Applies coverage, inversion, brightness and the parameter to two pixels
// held as 16-bit lanes.
template <int Mode, bool Cover, bool Bright, bool Param>
inline __m128i prepare(__m128i s, __m128i cover, const KernelConsts& k) {
  if constexpr (Cover) s = mul255(s, cover);
  if constexpr (Mode == k_invert) {
    const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    __m128i a = alpha16(s);
    s = _mm_or_si128(_mm_and_si128(_mm_sub_epi16(a, s), rgb), _mm_andnot_si128(rgb, s));
  }
  if constexpr (Bright) s = mul255(s, k.bright16);
  if constexpr (Param) s = mul255(s, k.param16);
  return s;
}

// Rev: the four source pixels are s[0], s[-1], s[-2], s[-3].
template <int Mode, bool Cover, bool Bright, bool Param, bool Rev = false>
inline void combine4(uint32_t* d, const uint32_t* s, const uint8_t* c, const KernelConsts& k) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i sv;
  if constexpr (Rev)
    sv = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s - 3)),
                           _MM_SHUFFLE(0, 1, 2, 3));
  else
    sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) return;
  __m128i c_lo = zero, c_hi = zero;
  if constexpr (Cover) {
    uint32_t c4;
    memcpy(&c4, c, 4);
    if (c4 == 0) return;
    __m128i cv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c4)), zero);
    cv = _mm_unpacklo_epi16(cv, cv);
    c_lo = _mm_unpacklo_epi32(cv, cv);
    c_hi = _mm_unpackhi_epi32(cv, cv);
  }
  __m128i* dp = reinterpret_cast<__m128i*>(d);
  if constexpr (Mode == k_over && !Cover && !Bright && !Param) {
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, amask), amask)) == 0xFFFF) {
      _mm_storeu_si128(dp, sv);
      return;
    }
  }
  __m128i s_lo = prepare<Mode, Cover, Bright, Param>(_mm_unpacklo_epi8(sv, zero), c_lo, k);
  __m128i s_hi = prepare<Mode, Cover, Bright, Param>(_mm_unpackhi_epi8(sv, zero), c_hi, k);
  __m128i dv = _mm_loadu_si128(dp);
  if constexpr (Mode == k_add) {
    dv = _mm_adds_epu8(dv, _mm_packus_epi16(s_lo, s_hi));
  } else {
    const __m128i full = _mm_set1_epi16(255);
    __m128i d_lo = _mm_unpacklo_epi8(dv, zero), d_hi = _mm_unpackhi_epi8(dv, zero);
    d_lo = _mm_add_epi16(s_lo, mul255(d_lo, _mm_sub_epi16(full, alpha16(s_lo))));
    d_hi = _mm_add_epi16(s_hi, mul255(d_hi, _mm_sub_epi16(full, alpha16(s_hi))));
    dv = _mm_packus_epi16(d_lo, d_hi);
  }
  _mm_storeu_si128(dp, _mm_or_si128(dv, amask));
}

template <int Mode, bool Cover, bool Bright, bool Param, bool Rev>
void kernel(uint32_t* d, const uint32_t* s, const uint8_t* c, int n, const KernelConsts& k) {
  int i = 0;
  for (; i + 4 <= n; i += 4)
    combine4<Mode, Cover, Bright, Param, Rev>(d + i, Rev ? s - i : s + i, Cover ? c + i : c, k);
  if (i < n) {
    uint32_t dt[4] = {}, st[4] = {};
    uint8_t ct[4] = {};
    int r = n - i;
    for (int j = 0; j < r; j++) {
      dt[j] = d[i + j], st[j] = Rev ? s[-(i + j)] : s[i + j];
      if (Cover) ct[j] = c[i + j];
    }
    combine4<Mode, Cover, Bright, Param>(dt, st, ct, k);
    for (int j = 0; j < r; j++) d[i + j] = dt[j];
  }
}

// One colour over n pixels, no coverage: the source is prepared once.
template <int Mode, bool Bright, bool Param>
void solid_kernel(uint32_t* d, uint32_t colour, int n, const KernelConsts& k) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i sp = prepare<Mode, false, Bright, Param>(
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero), zero, k);
  const __m128i packed = _mm_packus_epi16(sp, sp);
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha16(sp));
  auto four = [&](__m128i dv) {
    if constexpr (Mode == k_add) {
      dv = _mm_adds_epu8(dv, packed);
    } else {
      __m128i d_lo = _mm_add_epi16(sp, mul255(_mm_unpacklo_epi8(dv, zero), keep));
      __m128i d_hi = _mm_add_epi16(sp, mul255(_mm_unpackhi_epi8(dv, zero), keep));
      dv = _mm_packus_epi16(d_lo, d_hi);
    }
    return _mm_or_si128(dv, amask);
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i* dp = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(dp, four(_mm_loadu_si128(dp)));
  }
  if (i < n) {
    alignas(16) uint32_t dt[4] = {};
    int r = n - i;
    for (int j = 0; j < r; j++) dt[j] = d[i + j];
    _mm_store_si128(reinterpret_cast<__m128i*>(dt),
                    four(_mm_load_si128(reinterpret_cast<const __m128i*>(dt))));
    for (int j = 0; j < r; j++) d[i + j] = dt[j];
  }
}

inline uint32_t bilinear_sample(const uint32_t* p, int stride, uint32_t fx, uint32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  __m128i bottom =
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
  // Differences stay within +-255 and weights below 128: no 16-bit overflow.
  __m128i wy = _mm_set1_epi16(static_cast<int16_t>(fy));
  __m128i col = _mm_add_epi16(
      top, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(bottom, top), wy), 7));
  __m128i right = _mm_srli_si128(col, 8);
  __m128i wx = _mm_set1_epi16(static_cast<int16_t>(fx));
  __m128i px = _mm_add_epi16(
      col, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(right, col), wx), 7));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(px, zero)));
}

}  // namespace sse2
#endif  // __SSE2__

#if KORR_AVX2_KERNELS
namespace avx2 {

#define KORR_AVX2 __attribute__((target("avx2")))

KORR_AVX2 inline __m256i mul255(__m256i a, __m256i b) {  // as sse2::mul255
  __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
}
KORR_AVX2 inline __m256i alpha16(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)),
                                _MM_SHUFFLE(3, 3, 3, 3));
}

struct Consts {
  __m256i bright16, param16;
};

template <int Mode, bool Cover, bool Bright, bool Param>
KORR_AVX2 inline __m256i prepare(__m256i s, __m256i cover, const Consts& k) {
  if constexpr (Cover) s = mul255(s, cover);
  if constexpr (Mode == k_invert) {
    const __m256i rgb = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    __m256i a = alpha16(s);
    s = _mm256_or_si256(_mm256_and_si256(_mm256_sub_epi16(a, s), rgb), _mm256_andnot_si256(rgb, s));
  }
  if constexpr (Bright) s = mul255(s, k.bright16);
  if constexpr (Param) s = mul255(s, k.param16);
  return s;
}

// Eight pixels; the arithmetic is lane for lane that of sse2::combine4.
// Rev: the eight source pixels are s[0], s[-1] ... s[-7].
template <int Mode, bool Cover, bool Bright, bool Param, bool Rev = false>
KORR_AVX2 inline void combine8(uint32_t* d, const uint32_t* s, const uint8_t* c, const Consts& k) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  __m256i sv;
  if constexpr (Rev)
    sv = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s - 7)),
                                     _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
  else
    sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  if (_mm256_testz_si256(sv, sv)) return;
  __m256i c_lo = zero, c_hi = zero;
  if constexpr (Cover) {
    uint64_t c8;
    memcpy(&c8, c, 8);
    if (c8 == 0) return;
    // Coverage byte of each pixel spread over its four channels, in the
    // pixel order of the unpacks below.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4,
                                            4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    __m256i cv = _mm256_shuffle_epi8(_mm256_set1_epi64x(static_cast<int64_t>(c8)), spread);
    c_lo = _mm256_unpacklo_epi8(cv, zero);
    c_hi = _mm256_unpackhi_epi8(cv, zero);
  }
  __m256i* dp = reinterpret_cast<__m256i*>(d);
  if constexpr (Mode == k_over && !Cover && !Bright && !Param) {
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, amask), amask)) == -1) {
      _mm256_storeu_si256(dp, sv);
      return;
    }
  }
  __m256i s_lo = prepare<Mode, Cover, Bright, Param>(_mm256_unpacklo_epi8(sv, zero), c_lo, k);
  __m256i s_hi = prepare<Mode, Cover, Bright, Param>(_mm256_unpackhi_epi8(sv, zero), c_hi, k);
  __m256i dv = _mm256_loadu_si256(dp);
  if constexpr (Mode == k_add) {
    dv = _mm256_adds_epu8(dv, _mm256_packus_epi16(s_lo, s_hi));
  } else {
    const __m256i full = _mm256_set1_epi16(255);
    __m256i d_lo = _mm256_unpacklo_epi8(dv, zero), d_hi = _mm256_unpackhi_epi8(dv, zero);
    d_lo = _mm256_add_epi16(s_lo, mul255(d_lo, _mm256_sub_epi16(full, alpha16(s_lo))));
    d_hi = _mm256_add_epi16(s_hi, mul255(d_hi, _mm256_sub_epi16(full, alpha16(s_hi))));
    dv = _mm256_packus_epi16(d_lo, d_hi);
  }
  _mm256_storeu_si256(dp, _mm256_or_si256(dv, amask));
}

template <int Mode, bool Cover, bool Bright, bool Param, bool Rev>
KORR_AVX2 void kernel(uint32_t* d, const uint32_t* s, const uint8_t* c, int n,
                      const KernelConsts& kc) {
  Consts k;
  k.bright16 = _mm256_set_epi16(255, kc.bright_r, kc.bright_g, kc.bright_b, 255, kc.bright_r,
                                kc.bright_g, kc.bright_b, 255, kc.bright_r, kc.bright_g,
                                kc.bright_b, 255, kc.bright_r, kc.bright_g, kc.bright_b);
  k.param16 = _mm256_set1_epi16(static_cast<int16_t>(kc.param));
  int i = 0;
  for (; i + 8 <= n; i += 8)
    combine8<Mode, Cover, Bright, Param, Rev>(d + i, Rev ? s - i : s + i, Cover ? c + i : c, k);
  if (i < n) {
    // The last one to seven pixels through masked loads and stores.
    alignas(32) uint32_t dt[8], st[8];
    uint8_t ct[8] = {};
    int r = n - i;
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(r),
                                             _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    int* di = reinterpret_cast<int*>(d + i);
    _mm256_store_si256(reinterpret_cast<__m256i*>(dt), _mm256_maskload_epi32(di, lanes));
    if constexpr (Rev) {
      for (int j = 0; j < r; j++) st[j] = s[-(i + j)];
    } else {
      _mm256_store_si256(reinterpret_cast<__m256i*>(st),
                         _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), lanes));
    }
    if (Cover)
      for (int j = 0; j < r; j++) ct[j] = c[i + j];
    combine8<Mode, Cover, Bright, Param>(dt, st, ct, k);
    _mm256_maskstore_epi32(di, lanes, _mm256_load_si256(reinterpret_cast<const __m256i*>(dt)));
  }
}

// As sse2::solid_kernel, eight pixels a step.
template <int Mode, bool Bright, bool Param>
KORR_AVX2 void solid_kernel(uint32_t* d, uint32_t colour, int n, const KernelConsts& kc) {
  Consts k;
  k.bright16 = _mm256_set_epi16(255, kc.bright_r, kc.bright_g, kc.bright_b, 255, kc.bright_r,
                                kc.bright_g, kc.bright_b, 255, kc.bright_r, kc.bright_g,
                                kc.bright_b, 255, kc.bright_r, kc.bright_g, kc.bright_b);
  k.param16 = _mm256_set1_epi16(static_cast<int16_t>(kc.param));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i sp = prepare<Mode, false, Bright, Param>(
      _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero), zero, k);
  const __m256i packed = _mm256_packus_epi16(sp, sp);
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha16(sp));
  auto eight = [&](__m256i dv) KORR_AVX2 {
    if constexpr (Mode == k_add) {
      dv = _mm256_adds_epu8(dv, packed);
    } else {
      __m256i d_lo = _mm256_add_epi16(sp, mul255(_mm256_unpacklo_epi8(dv, zero), keep));
      __m256i d_hi = _mm256_add_epi16(sp, mul255(_mm256_unpackhi_epi8(dv, zero), keep));
      dv = _mm256_packus_epi16(d_lo, d_hi);
    }
    return _mm256_or_si256(dv, amask);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* dp = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(dp, eight(_mm256_loadu_si256(dp)));
  }
  if (i < n) {
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i),
                                             _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    int* di = reinterpret_cast<int*>(d + i);
    _mm256_maskstore_epi32(di, lanes, eight(_mm256_maskload_epi32(di, lanes)));
  }
}

}  // namespace avx2
#endif  // KORR_AVX2_KERNELS

// ---- bilinear row fetch -----------------------------------------------------------
//
// n samples of an affine walk through the image: sample i has the 32.32
// fixed-point position (u + i du, v + i dv), the 2 x 2 pixels from
// (floor u, floor v), clamped to [-1, w - 1] x [-1, h - 1], and the top 7
// bits of the fractions as weights.

struct Walk {
  const uint32_t* base;  // pixel (-1, -1) of the image
  int stride, w, h;
  int64_t u, v, du, dv;
};

template <uint32_t (*Sample)(const uint32_t*, int, uint32_t, uint32_t)>
inline void fetch_bilinear_scalar(const Walk& wk, int from, int n, uint32_t* out) {
  int64_t u = wk.u + wk.du * from, v = wk.v + wk.dv * from;
  for (int i = from; i < n; i++, u += wk.du, v += wk.dv) {
    int xi = std::clamp(static_cast<int>(u >> 32), -1, wk.w - 1);
    int yi = std::clamp(static_cast<int>(v >> 32), -1, wk.h - 1);
    const uint32_t* p = wk.base + static_cast<ptrdiff_t>(yi + 1) * wk.stride + xi + 1;
    out[i] = Sample(p, wk.stride, static_cast<uint32_t>(u >> 25) & 127,
                    static_cast<uint32_t>(v >> 25) & 127);
  }
}

#if KORR_AVX2_KERNELS
namespace avx2 {

KORR_AVX2 inline __m256i load8(const int32_t* a) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(a));
}
// (128 - f) | f << 8 per dword.
KORR_AVX2 inline __m256i weights(__m256i f, __m256i w128) {
  return _mm256_or_si256(_mm256_sub_epi32(w128, f), _mm256_slli_epi32(f, 8));
}
// One interpolation step over byte pairs biased by -128; the result stays
// biased by -128.
KORR_AVX2 inline __m256i vertical(__m256i pairs, __m256i w) {
  return _mm256_srai_epi16(_mm256_maddubs_epi16(w, pairs), 7);
}

// Eight samples a step. Each interpolation a + ((b - a) f >> 7) equals
// (a (128 - f) + b f) >> 7, which is done as a byte multiply-add: weights
// (128 - f, f) as unsigned bytes times the channels biased by -128 as signed
// bytes, then the bias added back (128 * 128 before the shift, 128 after).
// The sums stay within 16 bits, so the result is exactly that of
// sse2::bilinear_sample.
KORR_AVX2 void fetch_bilinear(const Walk& wk, int n, uint32_t* out) {
  // Positions as 32-bit halves: the low halves biased by 2^31 so that a
  // signed compare finds the carry.
  alignas(32) int32_t hi_u[8], lo_u[8], hi_v[8], lo_v[8];
  for (int j = 0; j < 8; j++) {
    uint64_t pu = static_cast<uint64_t>(wk.u) + static_cast<uint64_t>(wk.du) * j;
    uint64_t pv = static_cast<uint64_t>(wk.v) + static_cast<uint64_t>(wk.dv) * j;
    hi_u[j] = static_cast<int32_t>(pu >> 32), lo_u[j] = static_cast<int32_t>(pu ^ 0x80000000u);
    hi_v[j] = static_cast<int32_t>(pv >> 32), lo_v[j] = static_cast<int32_t>(pv ^ 0x80000000u);
  }
  __m256i HU = load8(hi_u), LU = load8(lo_u), HV = load8(hi_v), LV = load8(lo_v);
  const uint64_t su = static_cast<uint64_t>(wk.du) * 8, sv = static_cast<uint64_t>(wk.dv) * 8;
  const __m256i dhu = _mm256_set1_epi32(static_cast<int32_t>(su >> 32));
  const __m256i dlu = _mm256_set1_epi32(static_cast<int32_t>(su));
  const __m256i dhv = _mm256_set1_epi32(static_cast<int32_t>(sv >> 32));
  const __m256i dlv = _mm256_set1_epi32(static_cast<int32_t>(sv));
  const __m256i minus1 = _mm256_set1_epi32(-1);
  const __m256i max_x = _mm256_set1_epi32(wk.w - 1), max_y = _mm256_set1_epi32(wk.h - 1);
  const __m256i stride = _mm256_set1_epi32(wk.stride);
  const __m256i w128 = _mm256_set1_epi32(128), flip64 = _mm256_set1_epi32(64);
  const __m256i bias8 = _mm256_set1_epi8(-128);
  // Weight pair of dword k of each lane spread over a sample's 8 pairs.
  const __m256i spread0 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                           0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
  const __m256i four = _mm256_set1_epi8(4);
  const __m256i spread1 = _mm256_add_epi8(spread0, four);
  const __m256i spread2 = _mm256_add_epi8(spread1, four);
  const __m256i spread3 = _mm256_add_epi8(spread2, four);
  // Two samples of a lane, four pairs each: dwords 0, 1 and 2, 3.
  const __m256i spread01 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1,
                                            0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
  const __m256i spread23 = _mm256_add_epi8(spread01, _mm256_set1_epi8(8));
  // Left and right column channels of each sample side by side.
  const __m256i zip = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0,
                                       4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i pick_a = _mm256_setr_epi32(0, 1, 4, 5, 0, 0, 0, 0);
  const __m256i pick_b = _mm256_setr_epi32(2, 3, 6, 7, 0, 0, 0, 0);
  // Pixel (0, 0) and the one below it.
  const long long* bq = reinterpret_cast<const long long*>(wk.base + wk.stride + 1);
  const long long* bq2 = reinterpret_cast<const long long*>(wk.base + 2 * wk.stride + 1);
  for (int i = 0; i < n; i += 8) {
    __m256i xi = _mm256_min_epi32(_mm256_max_epi32(HU, minus1), max_x);
    __m256i yi = _mm256_min_epi32(_mm256_max_epi32(HV, minus1), max_y);
    __m256i wx = weights(_mm256_xor_si256(_mm256_srli_epi32(LU, 25), flip64), w128);
    __m256i wy = weights(_mm256_xor_si256(_mm256_srli_epi32(LV, 25), flip64), w128);
    // Pixel pairs of samples 0 1 | 4 5 and 2 3 | 6 7, top and bottom rows.
    __m256i offs = _mm256_add_epi32(_mm256_mullo_epi32(yi, stride), xi);
    __m128i ia = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(offs, pick_a));
    __m128i ib = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(offs, pick_b));
    __m256i ta = _mm256_xor_si256(_mm256_i32gather_epi64(bq, ia, 4), bias8);
    __m256i ba = _mm256_xor_si256(_mm256_i32gather_epi64(bq2, ia, 4), bias8);
    __m256i tb = _mm256_xor_si256(_mm256_i32gather_epi64(bq, ib, 4), bias8);
    __m256i bb = _mm256_xor_si256(_mm256_i32gather_epi64(bq2, ib, 4), bias8);
    // Columns: samples 0 | 4, 1 | 5, 2 | 6, 3 | 7.
    __m256i c0 = vertical(_mm256_unpacklo_epi8(ta, ba), _mm256_shuffle_epi8(wy, spread0));
    __m256i c1 = vertical(_mm256_unpackhi_epi8(ta, ba), _mm256_shuffle_epi8(wy, spread1));
    __m256i c2 = vertical(_mm256_unpacklo_epi8(tb, bb), _mm256_shuffle_epi8(wy, spread2));
    __m256i c3 = vertical(_mm256_unpackhi_epi8(tb, bb), _mm256_shuffle_epi8(wy, spread3));
    // Rows: samples 0 1 | 4 5 and 2 3 | 6 7.
    __m256i h01 = vertical(_mm256_shuffle_epi8(_mm256_packs_epi16(c0, c1), zip),
                           _mm256_shuffle_epi8(wx, spread01));
    __m256i h23 = vertical(_mm256_shuffle_epi8(_mm256_packs_epi16(c2, c3), zip),
                           _mm256_shuffle_epi8(wx, spread23));
    __m256i px = _mm256_xor_si256(_mm256_packs_epi16(h01, h23), bias8);
    if (i + 8 <= n) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), px);
    } else {  // positions past the end are clamped too: only the store is cut
      const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i),
                                               _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
      _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), lanes, px);
    }
    __m256i lu = _mm256_add_epi32(LU, dlu), lv = _mm256_add_epi32(LV, dlv);
    HU = _mm256_sub_epi32(_mm256_add_epi32(HU, dhu), _mm256_cmpgt_epi32(LU, lu));
    HV = _mm256_sub_epi32(_mm256_add_epi32(HV, dhv), _mm256_cmpgt_epi32(LV, lv));
    LU = lu, LV = lv;
  }
}

}  // namespace avx2
#endif

void fetch_bilinear(const Walk& wk, int n, uint32_t* out) {
#if KORR_AVX2_KERNELS
  if (kernel_level >= 2) return avx2::fetch_bilinear(wk, n, out);
#endif
#if defined(__SSE2__)
  if (kernel_level >= 1) return fetch_bilinear_scalar<sse2::bilinear_sample>(wk, 0, n, out);
#endif
  fetch_bilinear_scalar<plain::bilinear_sample>(wk, 0, n, out);
}

template <int Mode, bool Cover, bool Bright, bool Param, bool Rev>
KernelFn kernel_at(int level) {
#if KORR_AVX2_KERNELS
  if (level >= 2) return avx2::kernel<Mode, Cover, Bright, Param, Rev>;
#endif
#if defined(__SSE2__)
  if (level >= 1) return sse2::kernel<Mode, Cover, Bright, Param, Rev>;
#endif
  (void)level;
  return plain::kernel<Mode, Cover, Bright, Param, Rev>;
}
template <int Mode, bool Cover, bool Rev>
KernelFn pick3(bool bright, bool param) {
  if (bright)
    return param ? kernel_at<Mode, Cover, true, true, Rev>(kernel_level)
                 : kernel_at<Mode, Cover, true, false, Rev>(kernel_level);
  return param ? kernel_at<Mode, Cover, false, true, Rev>(kernel_level)
               : kernel_at<Mode, Cover, false, false, Rev>(kernel_level);
}
template <int Mode, bool Rev = false>
KernelFn pick2(bool cover, bool bright, bool param) {
  return cover ? pick3<Mode, true, Rev>(bright, param) : pick3<Mode, false, Rev>(bright, param);
}

using SolidFn = void (*)(uint32_t* d, uint32_t colour, int n, const KernelConsts& k);

template <int Mode, bool Bright, bool Param>
SolidFn solid_at(int level) {
#if KORR_AVX2_KERNELS
  if (level >= 2) return avx2::solid_kernel<Mode, Bright, Param>;
#endif
#if defined(__SSE2__)
  if (level >= 1) return sse2::solid_kernel<Mode, Bright, Param>;
#endif
  (void)level;
  return nullptr;  // the plain set combines a row of the colour
}
template <int Mode>
SolidFn pick_solid(bool bright, bool param) {
  if (bright)
    return param ? solid_at<Mode, true, true>(kernel_level) : solid_at<Mode, true, false>(kernel_level);
  return param ? solid_at<Mode, false, true>(kernel_level) : solid_at<Mode, false, false>(kernel_level);
}

// One draw's way of combining rows into the frame.
struct Combiner {
  KernelFn fn = nullptr;  // null: the draw leaves the frame unchanged
  // The same with the source read backwards: pixel i at s[-i] (mirrored
  // rows).
  KernelFn fn_reversed = nullptr;
  // One colour over a row, without coverage; null: combine a row of it.
  SolidFn solid = nullptr;
  KernelConsts k{};
  const uint8_t* mask = nullptr;  // mask screen rows when one exists
  bool plain = false;             // mode 0 or 1 at 255, no brightness, no mask
};

Combiner make_combiner(const BlendOp& op, bool has_cover) {
  Combiner cb;
  cb.mask = mask.active && !mask.suspended ? mask.values.get() : nullptr;
  bool cover = has_cover || cb.mask;
  int p = std::clamp(op.param, 0, 255);
  int mode = op.mode;
  if (mode != 0 && mode != 2 && mode != 10) mode = 1;  // any other mode draws as alpha
  if (mode == 0) p = 255;
  if (p == 0) return cb;
  bool bright = op.bright_r != 255 || op.bright_g != 255 || op.bright_b != 255;
  bool param = p != 255;
  cb.k.bright_r = std::clamp(op.bright_r, 0, 255);
  cb.k.bright_g = std::clamp(op.bright_g, 0, 255);
  cb.k.bright_b = std::clamp(op.bright_b, 0, 255);
  cb.k.param = p;
#if defined(__SSE2__)
  cb.k.bright16 = _mm_set_epi16(255, static_cast<int16_t>(cb.k.bright_r),
                                static_cast<int16_t>(cb.k.bright_g),
                                static_cast<int16_t>(cb.k.bright_b), 255,
                                static_cast<int16_t>(cb.k.bright_r),
                                static_cast<int16_t>(cb.k.bright_g),
                                static_cast<int16_t>(cb.k.bright_b));
  cb.k.param16 = _mm_set1_epi16(static_cast<int16_t>(p));
#endif
  if (mode == 2) {
    cb.fn = pick2<k_add>(cover, bright, param);
    cb.fn_reversed = pick2<k_add, true>(cover, bright, param);
  } else if (mode == 10) {
    cb.fn = pick2<k_invert>(cover, bright, param);
    cb.fn_reversed = pick2<k_invert, true>(cover, bright, param);
  } else {
    cb.fn = pick2<k_over>(cover, bright, param);
    cb.fn_reversed = pick2<k_over, true>(cover, bright, param);
  }
  cb.plain = mode != 2 && mode != 10 && !cover && !bright && !param;
  if (!cover) {
    if (mode == 2) cb.solid = pick_solid<k_add>(bright, param);
    else if (mode == 10) cb.solid = pick_solid<k_invert>(bright, param);
    else cb.solid = pick_solid<k_over>(bright, param);
  }
  return cb;
}

// Combines n source pixels into row y from column x (already clipped);
// `reversed`: pixel i is src[-i].
void row_out(const Combiner& cb, int y, int x, int n, const uint32_t* src, const uint8_t* cover,
             bool reversed = false) {
  if (n <= 0) return;
  uint32_t* dst = frame_pixels() + y * frame_pitch + x;
  if (cb.mask) {
    const uint8_t* m = cb.mask + y * frame_pitch + x;
    if (cover) {
      for (int i = 0; i < n; i++) {
        uint32_t v = cover[i] * m[i] + 128;
        cover_row[i] = static_cast<uint8_t>((v + (v >> 8)) >> 8);
      }
      cover = cover_row;
    } else {
      cover = m;
    }
  }
  (reversed ? cb.fn_reversed : cb.fn)(dst, src, cover, n, cb.k);
}

// Frame rows lie 5 KiB apart, too far for the processor to guess the next
// one a draw will touch: columns [x0, x1) of row y are asked for ahead.
constexpr int rows_ahead = 2;
inline void prefetch_row(int y, int x0, int x1) {
  if (y >= clip_y1) return;
  const uint32_t* row = frame_pixels() + y * frame_pitch;
  for (int x = x0 & ~15; x < x1; x += 16) __builtin_prefetch(row + x, 1);
}

// A small picture is asked for whole when a draw starts, so that its lines
// arrive together rather than one after another.
inline void prefetch_image(const Image& img, const uint32_t* base) {
  const size_t total = static_cast<size_t>(img.h + 2) * img.stride;
  if (total > 65536) return;
  for (size_t i = 0; i < total; i += 16) __builtin_prefetch(base + i, 0, 3);
}

const uint32_t* solid(uint32_t colour, int n) {
  colour |= 0xFF000000u;
  if (colour != solid_colour || n > solid_length) {
    std::fill(solid_row, solid_row + row_capacity, colour);
    solid_colour = colour;
    solid_length = row_capacity;
  }
  return solid_row;
}

uint32_t premultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto m = [a](uint32_t c) {
    uint32_t x = c * a + 128;
    return (x + (x >> 8)) >> 8;
  };
  return (a << 24) | (m((p >> 16) & 255) << 16) | (m((p >> 8) & 255) << 8) | m(p & 255);
}

// Integers t with lo < a + b t < hi, narrowed into [t0, t1]. false when none.
bool narrow(double a, double b, double lo, double hi, int& t0, int& t1) {
  if (std::fabs(b) < 1e-12) return a > lo && a < hi;
  double ta = (lo - a) / b, tb = (hi - a) / b;
  if (ta > tb) std::swap(ta, tb);
  ta = std::clamp(ta, -1e9, 1e9);
  tb = std::clamp(tb, -1e9, 1e9);
  t0 = std::max(t0, static_cast<int>(std::floor(ta)) + 1);
  t1 = std::min(t1, static_cast<int>(std::ceil(tb)) - 1);
  return t0 <= t1;
}


}  // namespace

void allocate_image(Image& img, int w, int h) {
  img.w = w;
  img.h = h;
  img.stride = w + 2;
  img.keyed.resize(static_cast<size_t>(img.stride) * (h + 2));
}

void finish_image(Image& img) {
  const int w = img.w, h = img.h, stride = img.stride;
  uint32_t* base = img.keyed.data();
  // The border: clear.
  std::fill_n(base, stride, 0u);
  std::fill_n(base + static_cast<size_t>(h + 1) * stride, stride, 0u);
  const bool keyed = img.trans_r >= 0 && img.trans_g >= 0 && img.trans_b >= 0;
  const uint32_t key = (static_cast<uint32_t>(img.trans_r & 255) << 16) |
                       (static_cast<uint32_t>(img.trans_g & 255) << 8) |
                       static_cast<uint32_t>(img.trans_b & 255);
  bool any_transparent = false, keyed_only = true;
  img.spans.resize(h);
  for (int y = 0; y < h; y++) {
    uint32_t* k = base + static_cast<size_t>(y + 1) * stride + 1;
    k[-1] = 0;
    k[w] = 0;
    for (int x = 0; x < w; x++) {
      uint32_t p = k[x];
      bool clear = keyed && (p & 0xFFFFFFu) == key;
      bool solid = (p >> 24) == 0xFFu;
      any_transparent |= clear || !solid;
      keyed_only &= clear || solid;
      k[x] = clear ? 0 : premultiply(p);
    }
    Image::RowSpan& sp = img.spans[y];
    int lo = 0, hi = w;
    while (lo < hi && k[lo] == 0) lo++;
    while (hi > lo && k[hi - 1] == 0) hi--;
    sp = Image::RowSpan{lo, hi, 0, 0};
    for (int x = lo; x < hi;) {
      if ((k[x] >> 24) != 0xFFu) {
        x++;
        continue;
      }
      int e = x;
      while (e < hi && (k[e] >> 24) == 0xFFu) e++;
      if (e - x > sp.opaque_hi - sp.opaque_lo) sp.opaque_lo = x, sp.opaque_hi = e;
      x = e;
    }
  }
  img.has_transparent = any_transparent;
  img.keyed_only = keyed_only;
}

void make_opaque_from_keyed(Image& img) {
  const uint32_t key = 0xFF000000u | (static_cast<uint32_t>(img.trans_r & 255) << 16) |
                       (static_cast<uint32_t>(img.trans_g & 255) << 8) |
                       static_cast<uint32_t>(img.trans_b & 255);
  img.opaque.resize(img.keyed.size());
  const size_t n = img.keyed.size();
  const size_t stride = static_cast<size_t>(img.stride);
  for (size_t i = 0; i < n; i++) {
    uint32_t p = img.keyed[i];
    img.opaque[i] = p ? p : key;
  }
  // The border stays clear.
  std::fill_n(img.opaque.data(), stride, 0u);
  std::fill_n(img.opaque.data() + n - stride, stride, 0u);
  for (int y = 1; y <= img.h; y++) {
    img.opaque[y * stride] = 0;
    img.opaque[y * stride + stride - 1] = 0;
  }
}

std::unique_ptr<Image> make_image(int w, int h, const uint32_t* straight, int trans_r,
                                  int trans_g, int trans_b) {
  auto img = std::make_unique<Image>();
  img->trans_r = trans_r, img->trans_g = trans_g, img->trans_b = trans_b;
  allocate_image(*img, w, h);
  for (int y = 0; y < h; y++)
    std::copy_n(straight + static_cast<size_t>(y) * w, w,
                img->keyed.data() + static_cast<size_t>(y + 1) * img->stride + 1);
  finish_image(*img);
  // Colours under partial alpha are lost to the premultiplication: their
  // opaque set is made now, from the straight pixels.
  if (img->has_transparent && !img->keyed_only) {
    img->opaque.resize(img->keyed.size());
    std::fill(img->opaque.begin(), img->opaque.end(), 0u);
    for (int y = 0; y < h; y++) {
      const uint32_t* src = straight + static_cast<size_t>(y) * w;
      uint32_t* o = &img->opaque[static_cast<size_t>(y + 1) * img->stride + 1];
      for (int x = 0; x < w; x++) o[x] = src[x] | 0xFF000000u;
    }
  }
  return img;
}

BlendOp current_blend() {
  const DrawState& d = draw_state();
  return BlendOp{d.blend_mode, d.blend_param, d.bright_r, d.bright_g, d.bright_b};
}

namespace {

// dst[i] = from[-i] for i < n (a mirrored row).
#if KORR_AVX2_KERNELS
KORR_AVX2 void copy_reversed_avx2(uint32_t* dst, const uint32_t* from, int n) {
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from - i - 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_permutevar8x32_epi32(q, reverse));
  }
  for (; i < n; i++) dst[i] = from[-i];
}
#endif

void copy_reversed(uint32_t* dst, const uint32_t* from, int n) {
#if KORR_AVX2_KERNELS
  if (kernel_level >= 2) return copy_reversed_avx2(dst, from, n);
#endif
  int i = 0;
#if defined(__SSE2__)
  if (kernel_level >= 1) {
    for (; i + 4 <= n; i += 4) {
      __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from - i - 3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_shuffle_epi32(q, _MM_SHUFFLE(0, 1, 2, 3)));
    }
  }
#endif
  for (; i < n; i++) dst[i] = from[-i];
}

// Frame columns [a, b) of row y from an image row whose column 0 of the
// drawn part lands at frame column dx (w columns drawn, mirrored or not).
// `copy`: those pixels are all opaque and the draw is plain, so they are
// copied as they are.
void image_run(const Combiner& cb, int y, int a, int b, const uint32_t* row, int dx, int w,
               bool mirror, bool copy) {
  if (a >= b) return;
  int n = b - a;
  uint32_t* dst = frame_pixels() + y * frame_pitch + a;
  if (!mirror) {
    const uint32_t* src = row + (a - dx);
    if (copy) memcpy(dst, src, static_cast<size_t>(n) * 4);
    else row_out(cb, y, a, n, src, nullptr);
  } else {
    // Frame column dx + i shows column w - 1 - i of the drawn part.
    const uint32_t* from = row + (w - 1 - (a - dx));
    if (copy) copy_reversed(dst, from, n);
    else row_out(cb, y, a, n, from, nullptr, true);
  }
}

}  // namespace

void comp_image(const Image& img, int dx, int dy, int sx, int sy, int w, int h, bool trans,
                bool mirror, const BlendOp& op) {
  int x0 = std::max(dx, clip_x0), x1 = std::min(dx + w, clip_x1);
  int y0 = std::max(dy, clip_y0), y1 = std::min(dy + h, clip_y1);
  if (x0 >= x1 || y0 >= y1) return;
  Combiner cb = make_combiner(op, false);
  if (!cb.fn) return;
  const uint32_t* base = img.pixels(trans);
  // Clear pixels leave the frame as it is, so only the columns between a
  // row's first and last visible pixel are combined, and its run of opaque
  // pixels is copied when the draw is plain. The opaque copy is opaque
  // throughout.
  const bool keyed_set = trans || !img.has_transparent;
  const bool use_spans = keyed_set && static_cast<int>(img.spans.size()) == img.h;
  // Source columns [s0, s1) to frame columns, clipped to [lo, hi).
  auto to_frame = [&](int s0, int s1, int lo, int hi, int& f0, int& f1) {
    if (!mirror) f0 = dx + s0 - sx, f1 = dx + s1 - sx;
    else f0 = dx + sx + w - s1, f1 = dx + sx + w - s0;
    f0 = std::max(f0, lo), f1 = std::min(f1, hi);
  };
  // Wide draws stream through the frame in order, which the processor
  // follows by itself.
  const bool ahead = x1 - x0 <= 512;
  for (int y = y0; y < y1; y++) {
    if (ahead && y + rows_ahead < y1) prefetch_row(y + rows_ahead, x0, x1);
    int sr = sy + (y - dy);
    // The picture's rows are asked for a little ahead too: a sprite's first
    // rows are rarely in the cache.
    if (ahead && y + 4 < y1) {
      const uint32_t* next = base + static_cast<size_t>(sr + 5) * img.stride + sx + 1;
      for (int i = 0; i < x1 - x0; i += 16) __builtin_prefetch(next + i, 0, 3);
    }
    const uint32_t* row = base + static_cast<size_t>(sr + 1) * img.stride + sx + 1;
    int a0 = x0, a1 = x1, o0 = x0, o1 = x1;
    if (use_spans) {
      const Image::RowSpan& sp = img.spans[sr];
      to_frame(sp.lo, sp.hi, x0, x1, a0, a1);
      if (a0 >= a1) continue;
      to_frame(sp.opaque_lo, sp.opaque_hi, a0, a1, o0, o1);
    } else if (keyed_set) {
      o0 = o1 = x1;  // nothing known about the pixels
    }
    if (!cb.plain || o0 >= o1) {
      image_run(cb, y, a0, a1, row, dx, w, mirror, false);
    } else {
      image_run(cb, y, a0, o0, row, dx, w, mirror, false);
      image_run(cb, y, o0, o1, row, dx, w, mirror, true);
      image_run(cb, y, o1, a1, row, dx, w, mirror, false);
    }
  }
}

void comp_image_affine(const Image& img, const double inv[6], int bx0, int by0, int bx1,
                       int by1, bool trans, bool bilinear, const BlendOp& op) {
  bx0 = std::max(bx0, clip_x0), bx1 = std::min(bx1, clip_x1);
  by0 = std::max(by0, clip_y0), by1 = std::min(by1, clip_y1);
  if (bx0 >= bx1 || by0 >= by1) return;
  for (int i = 0; i < 6; i++)
    if (!std::isfinite(inv[i])) return;
  Combiner cb = make_combiner(op, false);
  if (!cb.fn) return;
  const uint32_t* base = img.pixels(trans);
  const int stride = img.stride;
  // A rotated walk crosses the image's rows in no order the processor can
  // follow.
  prefetch_image(img, base);
  // Sample coordinates: bilinear samples at u - 0.5 need floor in [-1, w - 1]
  // (the border makes -1 and w readable); nearest needs floor(u) in [0, w - 1].
  const double off = bilinear ? 0.5 : 0.0;
  const double lo_u = bilinear ? -1.0 : 0.0, hi_u = img.w, lo_v = bilinear ? -1.0 : 0.0,
               hi_v = img.h;
  constexpr double one = 4294967296.0;  // 32.32 fixed point
  const int64_t du = static_cast<int64_t>(inv[0] * one), dv = static_cast<int64_t>(inv[3] * one);
  for (int y = by0; y < by1; y++) {
    if (y + rows_ahead < by1) prefetch_row(y + rows_ahead, bx0, bx1);
    double yc = y + 0.5, xc = bx0 + 0.5;
    double u0 = inv[0] * xc + inv[1] * yc + inv[2] - off;
    double v0 = inv[3] * xc + inv[4] * yc + inv[5] - off;
    int t0 = 0, t1 = bx1 - bx0 - 1;
    if (!narrow(u0, inv[0], lo_u, hi_u, t0, t1) || !narrow(v0, inv[3], lo_v, hi_v, t0, t1))
      continue;
    int n = t1 - t0 + 1;
    int64_t u = static_cast<int64_t>((u0 + inv[0] * t0) * one);
    int64_t v = static_cast<int64_t>((v0 + inv[3] * t0) * one);
    if (bilinear) {
      fetch_bilinear(Walk{base, stride, img.w, img.h, u, v, du, dv}, n, fetch_row);
    } else {
      for (int i = 0; i < n; i++, u += du, v += dv) {
        int xi = std::clamp(static_cast<int>(u >> 32), 0, img.w - 1);
        int yi = std::clamp(static_cast<int>(v >> 32), 0, img.h - 1);
        fetch_row[i] = base[static_cast<ptrdiff_t>(yi + 1) * stride + xi + 1];
      }
    }
    row_out(cb, y, bx0 + t0, n, fetch_row, nullptr);
  }
}

void comp_fill_span(int y, int x0, int x1, uint32_t colour, const BlendOp& op) {
  if (y < clip_y0 || y >= clip_y1) return;
  x0 = std::max(x0, clip_x0), x1 = std::min(x1, clip_x1);
  if (x0 >= x1) return;
  Combiner cb = make_combiner(op, false);
  if (!cb.fn) return;
  if (cb.solid) cb.solid(frame_pixels() + y * frame_pitch + x0, colour | 0xFF000000u, x1 - x0, cb.k);
  else row_out(cb, y, x0, x1 - x0, solid(colour, x1 - x0), nullptr);
}

void comp_fill_rect(int x0, int y0, int x1, int y1, uint32_t colour, const BlendOp& op) {
  x0 = std::max(x0, clip_x0), x1 = std::min(x1, clip_x1);
  y0 = std::max(y0, clip_y0), y1 = std::min(y1, clip_y1);
  if (x0 >= x1 || y0 >= y1) return;
  Combiner cb = make_combiner(op, false);
  if (!cb.fn) return;
  const uint32_t* src = solid(colour, x1 - x0);
  for (int y = y0; y < y1; y++) {
    if (cb.plain) {
      // An opaque colour over anything is the colour.
      std::fill_n(frame_pixels() + y * frame_pitch + x0, x1 - x0, src[0]);
    } else if (cb.solid) {
      cb.solid(frame_pixels() + y * frame_pitch + x0, src[0], x1 - x0, cb.k);
    } else {
      row_out(cb, y, x0, x1 - x0, src, nullptr);
    }
  }
}

void comp_coverage(int x, int y, const uint8_t* cover, int pitch, int w, int h, uint32_t colour,
                   const BlendOp& op) {
  int x0 = std::max(x, clip_x0), x1 = std::min(x + w, clip_x1);
  int y0 = std::max(y, clip_y0), y1 = std::min(y + h, clip_y1);
  if (x0 >= x1 || y0 >= y1) return;
  Combiner cb = make_combiner(op, true);
  if (!cb.fn) return;
  const uint32_t* src = solid(colour, x1 - x0);
  for (int r = y0; r < y1; r++)
    row_out(cb, r, x0, x1 - x0, src, cover + static_cast<ptrdiff_t>(r - y) * pitch + (x0 - x));
}

uint8_t* mask_screen() { return mask.active ? mask.values.get() : nullptr; }

void mask_screen_create() {
  if (!mask.values) mask.values = std::make_unique<uint8_t[]>(frame_width * frame_height);
  memset(mask.values.get(), 0, frame_width * frame_height);
  mask.active = true;
}

void mask_screen_delete() { mask.active = false; }

void mask_screen_suspend(bool suspended) { mask.suspended = suspended; }

int comp_kernel_level() { return kernel_level; }

int comp_force_kernel_level(int level) {
  kernel_level = level < 0 ? best_kernel_level : std::min(level, best_kernel_level);
  return kernel_level;
}

void comp_blend_row(uint32_t* d, const uint32_t* s, const uint8_t* cover, int n,
                    const BlendOp& op) {
  Combiner cb = make_combiner(op, cover != nullptr);
  if (cb.fn && n > 0) cb.fn(d, s, cover, n, cb.k);
}
