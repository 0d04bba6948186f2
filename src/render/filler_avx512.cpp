// The common-case loop with AVX-512: the AVX2 loop's rules with two spans
// (sixteen pixels) in one register.  Masks replace the blends (a masked
// store writes only the drawn pixels, and at a row's end a masked read or
// store touches nothing past it), the palette sits in registers and is
// looked up with permutes instead of a gather, and the span boundaries of a
// row are stepped in registers.  Every value is still the scalar loop's
// own: the same float operations in the same order, lane by lane.  A
// flat-coloured face takes the same loop with one colour and neither texel
// positions nor reads.
//
// Compiled for the baseline like the AVX2 loop; only the functions marked
// GV_AVX512 use the wider instructions, and they run only when the
// processor has them (r_fill_path).
#include "render/filler_setup.h"

#include "platform/settings.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/tables.h"
#include "world/material.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "render/filler_rows_x86.h"
#include "render/isa_avx512.h"

namespace {

using namespace fill_detail;

// The comparisons of C on floats (false when either side is NaN), as masks.
GV_AVX512 inline uint32_t gt(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
GV_AVX512 inline uint32_t ge(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
GV_AVX512 inline uint32_t lt(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
GV_AVX512 inline uint32_t le(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }

// The bytes p[off] of sixteen offsets 0..limit + 3: each read takes the four
// bytes from min(off, limit), which all lie inside, and shifts its byte down.
// A half with no pixel in `need` is not read (it gives 0): a row's last
// pair often has one span only, and a gather's cost is in its lanes.
GV_AVX512 inline __m512i bytes_at(const uint8_t *p, __m512i off, __m512i limit, uint32_t need) {
    const __m512i at = _mm512_min_epi32(off, limit);
    __m512i word;
    if (!(need & 0xFF00u))
        word = _mm512_zextsi256_si512(_mm256_i32gather_epi32((const int *)p, _mm512_castsi512_si256(at), 1));
    else if (!(need & 0xFFu))
        word = _mm512_inserti64x4(_mm512_setzero_si512(),
                                  _mm256_i32gather_epi32((const int *)p, _mm512_extracti64x4_epi64(at, 1), 1), 1);
    else
        word = _mm512_i32gather_epi32(at, (const void *)p, 1);
    const __m512i shift = _mm512_slli_epi32(_mm512_sub_epi32(off, at), 3);
    return _mm512_and_si512(_mm512_srlv_epi32(word, shift), _mm512_set1_epi32(255));
}

// The 256 palette colours in sixteen registers; a lookup takes eight
// two-register permutes (the low five bits of the index) and picks among
// them by the three high bits.
struct Palette {
    __m512i t[16];
};

GV_AVX512 inline __m512i palette_lookup(const Palette &p, __m512i c) {
    const __m512i r0 = _mm512_permutex2var_epi32(p.t[0], c, p.t[1]);
    const __m512i r1 = _mm512_permutex2var_epi32(p.t[2], c, p.t[3]);
    const __m512i r2 = _mm512_permutex2var_epi32(p.t[4], c, p.t[5]);
    const __m512i r3 = _mm512_permutex2var_epi32(p.t[6], c, p.t[7]);
    const __m512i r4 = _mm512_permutex2var_epi32(p.t[8], c, p.t[9]);
    const __m512i r5 = _mm512_permutex2var_epi32(p.t[10], c, p.t[11]);
    const __m512i r6 = _mm512_permutex2var_epi32(p.t[12], c, p.t[13]);
    const __m512i r7 = _mm512_permutex2var_epi32(p.t[14], c, p.t[15]);
    const __mmask16 b5 = _mm512_test_epi32_mask(c, _mm512_set1_epi32(32));
    const __mmask16 b6 = _mm512_test_epi32_mask(c, _mm512_set1_epi32(64));
    const __mmask16 b7 = _mm512_test_epi32_mask(c, _mm512_set1_epi32(128));
    const __m512i s01 = _mm512_mask_mov_epi32(r0, b5, r1), s23 = _mm512_mask_mov_epi32(r2, b5, r3);
    const __m512i s45 = _mm512_mask_mov_epi32(r4, b5, r5), s67 = _mm512_mask_mov_epi32(r6, b5, r7);
    const __m512i s03 = _mm512_mask_mov_epi32(s01, b6, s23), s47 = _mm512_mask_mov_epi32(s45, b6, s67);
    return _mm512_mask_mov_epi32(s03, b7, s47);
}

// The drawn pixels of sixteen from i written: colour, depth, palette index
// and object id.
GV_AVX512 inline void store16(uint32_t *colour, float *depth, int16_t *index, int16_t *ids, int i, uint32_t drawn,
                              __m512i col, __m512 D, __m512i c, __m256i vid) {
    const __mmask16 m = (__mmask16)drawn;
    if (drawn == 0xFFFFu) {
        // A masked store costs more even when every lane is set.
        _mm512_storeu_si512((void *)(colour + i), col);
        _mm512_storeu_ps(depth + i, D);
        _mm256_storeu_si256((__m256i *)(index + i), _mm512_cvtepi32_epi16(c));
        _mm256_storeu_si256((__m256i *)(ids + i), vid);
    } else {
        _mm512_mask_storeu_epi32(colour + i, m, col);
        _mm512_mask_storeu_ps(depth + i, m, D);
        _mm256_mask_storeu_epi16(index + i, m, _mm512_cvtepi32_epi16(c));
        _mm256_mask_storeu_epi16(ids + i, m, vid);
    }
}

// Spans whose boundaries one register holds: fourteen spans need fifteen
// boundaries, and an even count keeps the pairs of spans whole.
constexpr int kChunkSpans = 14;

// kFlat: a flat-coloured face, every pixel one palette index (its distance
// row applied once); only W is stepped, and no texel is read.
template <bool kCutout, bool kDistRow, bool kFlat>
GV_AVX512 uint64_t fill16(const Setup &s, uint32_t lane_mask, const QueuedTri *t) {
    static_assert(!kFlat || (!kCutout && !kDistRow), "a flat face's colour is made once");
    const DepthCtx dc = s.depth;
    uint32_t *const colour = g_fb.colour;
    float *const depth = g_fb.depth;
    int16_t *const ids = g_fb.object_id;
    int16_t *const index = g_fb.palette_index;
    const bool tie_mark = g_rset.tie_mark != 0;
    const uint8_t *const dist_row = t->dist_row;
    const uint8_t *const pixels = s.pixels;
    const bool short_frame = s.size < 65536;
    const int16_t id16 = (int16_t)t->id;
    const int stride = s.stride;
    // As in the SSE2 loop: without the ground-contact rule, a pixel of the
    // triangle's own object takes the plain test after the twice-as-far rule.
    const bool grounded = dc.grounded != 0;
    const bool tie = dc.tie != 0;
    const bool own_plain = dc.id >= 0 && dc.id < R_ID_TABLE;
    // Every layer is 0, the triangle's too: no pixel's layer differs.
    const bool one_layer = !dc.layer_any && dc.tri_layer == 0;

    Palette pal;
    if constexpr (!kFlat)
        for (int k = 0; k < 16; k++) pal.t[k] = _mm512_loadu_si512((const void *)(trk_palette.colour + 16 * k));
    // A flat face's one index and colour.
    const int flat_index = kFlat ? (t->dist_row ? t->dist_row[s.flat & 255] : s.flat & 255) : 0;
    const __m512i flat_colour = _mm512_set1_epi32((int)trk_palette.colour[flat_index]);
    const __m512i flat_index32 = _mm512_set1_epi32(flat_index);

    const float dWdx = s.dWdx, dUdx = s.dUdx, dVdx = s.dVdx;
    const __m512 vm = _mm512_set1_ps(s.m), two = _mm512_set1_ps(2.0f), fzero = _mm512_setzero_ps();
    const __m512 band_lo = _mm512_set1_ps(0.9999f), band_hi = _mm512_set1_ps(1.0001f);
    const __m512 dWdx16 = _mm512_set1_ps(dWdx);
    // Each pixel's place in its span, for the 16.16 texel steps.
    const __m512i lane8 = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i vid = _mm256_set1_epi16(id16);
    const __m512i zero = _mm512_setzero_si512(), c255 = _mm512_set1_epi32(255);
    const __m512i tex_limit = _mm512_set1_epi32(s.size - 4), tex_size = _mm512_set1_epi32(s.size);
    const __m512i row_limit = _mm512_set1_epi32(256 - 4), id_limit = _mm512_set1_epi32(R_ID_TABLE - 4);
    const __m512i tri_layer = _mm512_set1_epi32(dc.tri_layer);
    const __m512i tie_colour = _mm512_set1_epi32((int)kTieColour);
    const __m512 one = _mm512_set1_ps(1.0f), fixed_one = _mm512_set1_ps(65536.0f);
    const __m512 full_step = _mm512_set1_ps(k_span_step[8]);
    // Boundary steps: eight pixels, or the last span's own length.
    const float W8 = 8.0f * dWdx, U8 = 8.0f * dUdx, V8 = 8.0f * dVdx;
    const __m512 W8v = _mm512_set1_ps(W8), U8v = _mm512_set1_ps(U8), V8v = _mm512_set1_ps(V8);
    const __m512i first_pair = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m512i pair_step = _mm512_set1_epi32(2);

    RowBatch b;
    uint64_t covered = 0;
    int r = s.first_row;
    while (r <= s.last_row) {
        const int nrows = next_rows(s, lane_mask, &r, b);
        if (nrows == 0) break;
        for (uint32_t todo = b.valid & ((1u << nrows) - 1u); todo; todo &= todo - 1) {
            const int j = __builtin_ctz(todo);
            const int x = b.first[j], cols = b.cols[j];
            const float Y = b.Y[j];
            const int spans = b.spans[j], last_n = b.last_n[j];
            covered += (uint64_t)cols;
            const int row_start = b.rows[j] * stride + x;
            // The boundaries of the chunk's spans, lane l the boundary s0 + l,
            // stepped one addition at a time as the scalar loop steps them.
            __m512 Bw = _mm512_set1_ps(b.W[j]), Bu = _mm512_set1_ps(b.U[j]), Bv = _mm512_set1_ps(b.V[j]);
            for (int s0 = 0; s0 < spans; s0 += kChunkSpans) {
                const int n = spans - s0 < kChunkSpans ? spans - s0 : kChunkSpans;
                const bool last_chunk = s0 + n == spans;
                __m512 Sw;
                __m512i ufv, vfv, duv, dvv;
                if (spans == 1) {
                    // The row batch made the only span already.
                    Sw = Bw;
                    ufv = _mm512_set1_epi32(b.uf[j]);
                    vfv = _mm512_set1_epi32(b.vf[j]);
                    duv = _mm512_set1_epi32(b.du[j]);
                    dvv = _mm512_set1_epi32(b.dv[j]);
                } else if constexpr (kFlat) {
                    // Only W at the spans' starts: the boundary past the
                    // last span is never a pixel's.
                    if (s0 > 0) Bw = _mm512_permutexvar_ps(_mm512_set1_epi32(kChunkSpans), Bw);
                    for (int q = 0; q < n; q++)
                        Bw = _mm512_mask_add_ps(Bw, (__mmask16)(0xFFFFu << (q + 1)), Bw, W8v);
                    Sw = Bw;
                    ufv = vfv = duv = dvv = zero;
                } else {
                    if (s0 > 0) {
                        // The previous chunk's boundary s0 starts this one.
                        const __m512i at = _mm512_set1_epi32(kChunkSpans);
                        Bw = _mm512_permutexvar_ps(at, Bw);
                        Bu = _mm512_permutexvar_ps(at, Bu);
                        Bv = _mm512_permutexvar_ps(at, Bv);
                    }
                    for (int q = 0; q < n - 1; q++) {
                        const __mmask16 later = (__mmask16)(0xFFFFu << (q + 1));
                        Bw = _mm512_mask_add_ps(Bw, later, Bw, W8v);
                        Bu = _mm512_mask_add_ps(Bu, later, Bu, U8v);
                        Bv = _mm512_mask_add_ps(Bv, later, Bv, V8v);
                    }
                    {
                        const __mmask16 later = (__mmask16)(0xFFFFu << n);
                        if (last_chunk) {
                            const float fn = (float)last_n;
                            Bw = _mm512_mask_add_ps(Bw, later, Bw, _mm512_set1_ps(fn * dWdx));
                            Bu = _mm512_mask_add_ps(Bu, later, Bu, _mm512_set1_ps(fn * dUdx));
                            Bv = _mm512_mask_add_ps(Bv, later, Bv, _mm512_set1_ps(fn * dVdx));
                        } else {
                            Bw = _mm512_mask_add_ps(Bw, later, Bw, W8v);
                            Bu = _mm512_mask_add_ps(Bu, later, Bu, U8v);
                            Bv = _mm512_mask_add_ps(Bv, later, Bv, V8v);
                        }
                    }
                    const __m512 rw = _mm512_div_ps(one, Bw);
                    const __m512 u0 = _mm512_mul_ps(Bu, rw), v0 = _mm512_mul_ps(Bv, rw);
                    // Each span's end is the next lane's start.
                    const __m512 u1 = _mm512_castsi512_ps(_mm512_alignr_epi32(_mm512_castps_si512(u0), _mm512_castps_si512(u0), 1));
                    const __m512 v1 = _mm512_castsi512_ps(_mm512_alignr_epi32(_mm512_castps_si512(v0), _mm512_castps_si512(v0), 1));
                    __m512 st = full_step;
                    if (last_chunk && last_n != 8)
                        st = _mm512_mask_mov_ps(st, (__mmask16)(1u << (n - 1)), _mm512_set1_ps(k_span_step[last_n]));
                    Sw = Bw;
                    ufv = _mm512_cvttps_epi32(_mm512_mul_ps(u0, fixed_one));
                    vfv = _mm512_cvttps_epi32(_mm512_mul_ps(v0, fixed_one));
                    duv = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(u1, u0), st));
                    dvv = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(v1, v0), st));
                }

                // W at each pixel is the scalar loop's running sum: lane j of a
                // span adds dW/dx j times, one addition per step.  Worked out for
                // the whole chunk first, where no depth decision waits on it, and
                // so are the texel offsets (u and v step in 16.16 from the span's
                // start).
                alignas(64) float Dc[kChunkSpans / 2][16];
                alignas(64) int32_t Tc[kChunkSpans / 2][16];
                {
                    __m512i pair = first_pair;
                    for (int p = 0; p < n; p += 2, pair = _mm512_add_epi32(pair, pair_step)) {
                        __m512 w = _mm512_permutexvar_ps(pair, Sw);
                        for (int q = 0; q < 7; q++)
                            w = _mm512_mask_add_ps(w, (__mmask16)(((0xFEu << q) & 0xFFu) * 0x0101u), w, dWdx16);
                        _mm512_store_ps(Dc[p / 2], _mm512_mul_ps(vm, w));
                        if constexpr (kFlat) continue;
                        const __m512i u = _mm512_add_epi32(_mm512_permutexvar_epi32(pair, ufv),
                                                           _mm512_mullo_epi32(lane8, _mm512_permutexvar_epi32(pair, duv)));
                        const __m512i v = _mm512_add_epi32(_mm512_permutexvar_epi32(pair, vfv),
                                                           _mm512_mullo_epi32(lane8, _mm512_permutexvar_epi32(pair, dvv)));
                        const __m512i tu = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(u, 16), zero), c255);
                        const __m512i tv = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(v, 16), zero), c255);
                        _mm512_store_si512((void *)Tc[p / 2], _mm512_or_si512(_mm512_slli_epi32(tv, 8), tu));
                    }
                }
                for (int p = 0; p < n; p += 2) {
                    const int done = (s0 + p) * 8, i = row_start + done;
                    const int left = cols - done;
                    const uint32_t valid = left >= 16 ? 0xFFFFu : (1u << left) - 1u;
                    const __m512 D = _mm512_load_ps(Dc[p / 2]);
                    // Inside the row the sixteen pixels are this lane's alone, so
                    // the ones past the triangle may be read; at the row's end a
                    // masked read touches nothing past it.
                    __m512 O;
                    __m256i P;
                    const bool in_row = x + done + 16 <= stride;
                    if (in_row) {
                        O = _mm512_loadu_ps(depth + i);
                        P = _mm256_loadu_si256((const __m256i *)(ids + i));
                    } else {
                        O = _mm512_maskz_loadu_ps((__mmask16)valid, depth + i);
                        P = _mm256_maskz_loadu_epi16((__mmask16)valid, ids + i);
                    }
                    const uint32_t near2 = gt(D, _mm512_mul_ps(O, two));
                    const uint32_t plain = le(O, D);
                    const uint32_t sky = _mm256_movepi16_mask(P);
                    uint32_t draw = (near2 | (sky & plain)) & valid;
                    uint32_t rest = valid & ~(near2 | sky), tied = 0;
                    if (grounded) {
                        // The ground-contact rule: each such pixel on its own.
                        if (rest) {
                            alignas(32) int16_t Pv[16];
                            alignas(64) float Dv[16], Ov[16];
                            _mm256_store_si256((__m256i *)Pv, P);
                            _mm512_store_ps(Dv, D);
                            _mm512_store_ps(Ov, O);
                            depth_decide_lanes(rest, Dv, Ov, Pv, Y, dc, draw, tied);
                        }
                    } else {
                        // Twice as far: skipped.  The rest is worked out for
                        // all sixteen pixels; what is not in `rest` is masked away.
                        rest &= ~gt(O, _mm512_mul_ps(D, two));
                        if (!tie) {
                            draw |= rest & plain;
                        } else if (rest) {
                            const uint32_t own = _mm256_cmpeq_epi16_mask(P, vid);
                            if (own_plain) {
                                draw |= rest & own & plain;
                                rest &= ~own;
                            }
                            // The layers of the pixels' objects (sky reads entry
                            // 0, and is not in `rest`).
                            const __m512i Pi = _mm512_max_epi32(_mm512_cvtepi16_epi32(P), zero);
                            uint32_t other = 0;
                            if (!one_layer) {
                                // Neighbouring pixels mostly show one object: then
                                // one read gives every lane its layer.
                                const __m256i P0 = _mm256_broadcastw_epi16(_mm256_castsi256_si128(P));
                                const bool one_object = (rest & ~(uint32_t)_mm256_cmpeq_epi16_mask(P, P0)) == 0;
                                const int p0 = (int16_t)_mm256_extract_epi16(P, 0);
                                const __m512i their_layer = one_object ? _mm512_set1_epi32(dc.layer[p0 < 0 ? 0 : p0])
                                                                       : bytes_at(dc.layer, Pi, id_limit, valid);
                                other = rest & ~(uint32_t)_mm512_cmpeq_epi32_mask(their_layer, tri_layer);
                            }
                            const uint32_t empty = le(O, fzero);
                            const uint32_t layered = rest & other;
                            draw |= layered & empty & plain;
                            draw |= layered & ~empty & (dc.tri_layer == 0 ? 0xFFFFu : ge(D, _mm512_mul_ps(O, two)));
                            // Same layer: within 0.01 per cent the objects' distances decide.
                            const uint32_t same = rest & ~other;
                            const uint32_t plain_here = dc.id < 0 ? same : same & (own | empty);
                            const uint32_t band = lt(_mm512_mul_ps(O, band_lo), D) & lt(D, _mm512_mul_ps(O, band_hi));
                            const uint32_t close = same & ~plain_here & band;
                            draw |= (same & ~close) & plain;
                            if (close) {
                                const __m512 theirs = _mm512_i32gather_ps(Pi, dc.dist, 4);
                                const __m512 mine = _mm512_set1_ps(dc.tri_dist);
                                const uint32_t equal = _mm512_cmp_ps_mask(mine, theirs, _CMP_EQ_OQ);
                                const uint32_t nearer = lt(mine, theirs);
                                draw |= close & ((equal & plain) | nearer);
                                tied |= close & nearer;
                            }
                        }
                    }
                    // A pair the depth test hides entirely reads no texel.
                    if (!draw) continue;
                    if constexpr (kFlat) {
                        __m512i col = flat_colour;
                        if (tie_mark) col = _mm512_mask_mov_epi32(col, (__mmask16)tied, tie_colour);
                        store16(colour, depth, index, ids, i, draw, col, D, flat_index32, vid);
                        continue;
                    }
                    const __m512i off = _mm512_load_si512((const void *)Tc[p / 2]);
                    const __m512i texel = bytes_at(pixels, off, tex_limit, valid);
                    uint32_t drawn = draw;
                    if (short_frame) drawn &= _mm512_cmpgt_epi32_mask(tex_size, off);
                    if (kCutout) drawn &= _mm512_test_epi32_mask(texel, texel);
                    const __m512i c = kDistRow ? bytes_at(dist_row, texel, row_limit, valid) : texel;
                    __m512i col = palette_lookup(pal, c);
                    if (tie_mark) col = _mm512_mask_mov_epi32(col, (__mmask16)tied, tie_colour);
                    store16(colour, depth, index, ids, i, drawn, col, D, c, vid);
                }
            }
        }
    }
    return covered;
}

}  // namespace

namespace fill_detail {

bool avx512_usable() { return gv_avx512_runs_here(); }

uint64_t fill_avx512(const Setup &s, uint32_t lane_mask, const QueuedTri *t) {
    // Triangles under kNarrow pixels wide never come here (fill sends them
    // to the AVX2 loop).
    if (s.routine == MAT_CUTOUT)
        return t->dist_row ? fill16<true, true, false>(s, lane_mask, t) : fill16<true, false, false>(s, lane_mask, t);
    return t->dist_row ? fill16<false, true, false>(s, lane_mask, t) : fill16<false, false, false>(s, lane_mask, t);
}

uint64_t fill_flat_avx512(const Setup &s, uint32_t lane_mask, const QueuedTri *t) {
    return fill16<false, false, true>(s, lane_mask, t);
}

}  // namespace fill_detail

#else

namespace fill_detail {

bool avx512_usable() { return false; }
uint64_t fill_avx512(const Setup &, uint32_t, const QueuedTri *) { return 0; }
uint64_t fill_flat_avx512(const Setup &, uint32_t, const QueuedTri *) { return 0; }

}  // namespace fill_detail

#endif
