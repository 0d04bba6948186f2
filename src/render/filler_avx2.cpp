// The common-case loop with AVX2: the SSE2 loop's rules with the eight
// pixels of a span in one register, and the set-up of eight rows at once:
// their columns and start values, then span by span their boundaries, 16.16
// texel steps and depths, each a register with a lane per row.  Every value is
// the scalar loop's own: the same float operations in the same order, lane
// by lane, the same truncating conversions (INT32_MIN for NaN and
// out-of-range values, as the scalar fixed_of gives), and pixels the vector
// test cannot decide alone go through depth_decide.
//
// The file is compiled for the baseline; only the functions marked kAvx2
// use the wider instructions, and they run only when the processor has them
// (r_fill_path), so nothing of them can be shared with the other loops.
#include "render/filler_setup.h"

#include "platform/settings.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/tables.h"
#include "world/material.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "render/filler_rows_x86.h"
#include "render/isa_avx2.h"

namespace {

using namespace fill_detail;

GV_AVX2 inline __m256 splat(float v) { return _mm256_set1_ps(v); }
GV_AVX2 inline uint32_t bits8(__m256 m) { return (uint32_t)_mm256_movemask_ps(m); }
GV_AVX2 inline uint32_t bits8(__m256i m) { return (uint32_t)_mm256_movemask_ps(_mm256_castsi256_ps(m)); }
GV_AVX2 inline uint32_t bits8(__m128i m16) {
    return (uint32_t)_mm_movemask_epi8(_mm_packs_epi16(m16, _mm_setzero_si128())) & 0xFFu;
}
// The comparisons of C on floats: false when either side is NaN.
GV_AVX2 inline __m256 gt(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
GV_AVX2 inline __m256 ge(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
GV_AVX2 inline __m256 lt(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
GV_AVX2 inline __m256 le(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }

// The eight 32-bit lanes whose bit is set in `bits`, as all-ones lanes.
GV_AVX2 inline __m256i lanes32(uint32_t bits) {
    const __m256i lane_bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32((int)bits), lane_bits), lane_bits);
}
// Eight 32-bit lanes as 16-bit ones (masks, and values that fit).
GV_AVX2 inline __m128i narrow16(__m256i v) {
    return _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}
// The bytes p[off] of eight offsets 0..limit + 3: each read takes the four
// bytes from min(off, limit), which all lie inside, and shifts its byte down.
GV_AVX2 inline __m256i bytes_at(const uint8_t *p, __m256i off, __m256i limit) {
    const __m256i at = _mm256_min_epi32(off, limit);
    const __m256i word = _mm256_i32gather_epi32((const int *)p, at, 1);
    const __m256i shift = _mm256_slli_epi32(_mm256_sub_epi32(off, at), 3);
    return _mm256_and_si256(_mm256_srlv_epi32(word, shift), _mm256_set1_epi32(255));
}

// The first lane's object id as a table index (sky, negative, reads entry 0).
GV_AVX2 inline int Pi0_of(__m128i P) {
    const int p = (int16_t)_mm_extract_epi16(P, 0);
    return p < 0 ? 0 : p;
}

// The 8 x 8 floats r[0..7] turned: lane j of r[l] becomes lane l of out[j].
GV_AVX2 inline void transpose8(const __m256 r[8], float out[8][8]) {
    __m256 t[8], u[8];
    for (int k = 0; k < 4; k++) {
        t[2 * k] = _mm256_unpacklo_ps(r[2 * k], r[2 * k + 1]);
        t[2 * k + 1] = _mm256_unpackhi_ps(r[2 * k], r[2 * k + 1]);
    }
    for (int k = 0; k < 2; k++) {
        u[4 * k] = _mm256_shuffle_ps(t[4 * k], t[4 * k + 2], 0x44);
        u[4 * k + 1] = _mm256_shuffle_ps(t[4 * k], t[4 * k + 2], 0xEE);
        u[4 * k + 2] = _mm256_shuffle_ps(t[4 * k + 1], t[4 * k + 3], 0x44);
        u[4 * k + 3] = _mm256_shuffle_ps(t[4 * k + 1], t[4 * k + 3], 0xEE);
    }
    for (int k = 0; k < 4; k++) {
        _mm256_store_ps(out[k], _mm256_permute2f128_ps(u[k], u[k + 4], 0x20));
        _mm256_store_ps(out[k + 4], _mm256_permute2f128_ps(u[k], u[k + 4], 0x31));
    }
}

// Pixel l's texel read at its offset (lane l of at, 16-bit), and its
// palette index (the texel through the distance row) and colour put in
// lane l of c (16-bit) and of col (lane l & 3, 32-bit); with a distance row
// the texel itself in lane l of raw.  One plain read each: eight of them
// cost less than a gather (two, the second waiting on the first), most of
// all for a small triangle's spans of a few pixels.
template <int l, bool kDistRow>
GV_AVX2 inline void fetch_texel(const uint8_t *pixels, const uint8_t *dist_row, const uint32_t *pal, __m128i at,
                                __m128i &c, __m128i &raw, __m128i &col) {
    const uint32_t tx = pixels[(uint32_t)_mm_extract_epi16(at, l)];
    const uint32_t cx = kDistRow ? dist_row[tx] : tx;
    c = _mm_insert_epi16(c, (int)cx, l);
    if constexpr (kDistRow) raw = _mm_insert_epi16(raw, (int)tx, l);
    if constexpr ((l & 3) == 0)
        col = _mm_cvtsi32_si128((int)pal[cx]);
    else
        col = _mm_insert_epi32(col, (int)pal[cx], l & 3);
}

// The drawn pixels of eight from i written: colour col, depth D, palette
// index c and the object id where sel is set.  Inside the row the others
// get back what they held (O, P and what is read here), and every store is
// whole: on some processors a masked store costs six plain ones.  At the
// row's end (in_row false) nothing past the drawn pixels is touched.
GV_AVX2 inline void store8(uint32_t *colour, float *depth, int16_t *index, int16_t *ids, int i, bool in_row, __m256i sel,
                           __m256i col, __m256 D, __m256 O, __m128i c, __m128i P, __m128i vid) {
    if (in_row) {
        __m256i *const cp = (__m256i *)(colour + i);
        _mm256_storeu_si256(cp, _mm256_blendv_epi8(_mm256_loadu_si256(cp), col, sel));
        _mm256_storeu_ps(depth + i, _mm256_blendv_ps(O, D, _mm256_castsi256_ps(sel)));
        const __m128i sel16 = narrow16(sel);
        __m128i *const xp = (__m128i *)(index + i);
        _mm_storeu_si128(xp, _mm_blendv_epi8(_mm_loadu_si128(xp), c, sel16));
        _mm_storeu_si128((__m128i *)(ids + i), _mm_blendv_epi8(P, vid, sel16));
        return;
    }
    _mm256_maskstore_epi32((int *)(colour + i), sel, col);
    _mm256_maskstore_ps(depth + i, sel, D);
    alignas(16) int16_t cv[8], idv[8];
    _mm_store_si128((__m128i *)cv, c);
    _mm_store_si128((__m128i *)idv, vid);
    for (uint32_t q = bits8(sel); q; q &= q - 1) {
        const int l = __builtin_ctz(q);
        index[i + l] = cv[l];
        ids[i + l] = idv[0];
    }
}

// kFlat: a flat-coloured face, every pixel one palette index (its distance
// row applied once); no texel is read and no texel position is made, so a
// row needs no reciprocal at all.
template <bool kCutout, bool kDistRow, bool kFlat>
GV_AVX2 uint64_t fill8(const Setup &s, uint32_t lane_mask, const QueuedTri *t) {
    static_assert(!kFlat || (!kCutout && !kDistRow), "a flat face's colour is made once");
    const DepthCtx dc = s.depth;
    uint32_t *const colour = g_fb.colour;
    float *const depth = g_fb.depth;
    int16_t *const ids = g_fb.object_id;
    int16_t *const index = g_fb.palette_index;
    const uint32_t *const pal = trk_palette.colour;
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
    // Neither the ground contact nor the layers decide a pixel.
    const bool plain_depth = !grounded && (one_layer || !tie);

    const float dWdx = s.dWdx;
    const __m256 vm = splat(s.m), two = splat(2.0f), fzero = _mm256_setzero_ps();
    const __m256 band_lo = splat(0.9999f), band_hi = splat(1.0001f);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 dw = splat(dWdx);
    const __m128i vid = _mm_set1_epi16(id16), zero16 = _mm_setzero_si128();
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi32(255);
    const __m256i tex_last = _mm256_set1_epi32(s.size - 1), tex_size = _mm256_set1_epi32(s.size);
    const __m256i id_limit = _mm256_set1_epi32(R_ID_TABLE - 4);
    const __m256i tri_layer = _mm256_set1_epi32(dc.tri_layer);
    const __m256i tie_colour = _mm256_set1_epi32((int)kTieColour);
    // A flat face's one index and colour.
    const int flat_index = kFlat ? (t->dist_row ? t->dist_row[s.flat & 255] : s.flat & 255) : 0;
    const __m256i flat_colour = _mm256_set1_epi32((int)pal[flat_index]);
    const __m128i flat_index16 = _mm_set1_epi16((int16_t)flat_index);

    RowBatch b;
    const __m256 one = splat(1.0f), fixed_one = splat(65536.0f);
    const __m256 dU = splat(s.dUdx), dV = splat(s.dVdx);
    const __m256 span_step = _mm256_loadu_ps(k_span_step + 1);
    const __m256i eight = _mm256_set1_epi32(8);
    uint64_t covered = 0;
    int r = s.first_row;
    while (r <= s.last_row) {
        const int nrows = next_rows(s, lane_mask, &r, b);
        if (nrows == 0) break;
        const uint32_t rows_in = b.valid & ((1u << nrows) - 1u);
        int most_spans = 0;
        for (uint32_t q = rows_in; q; q &= q - 1) {
            const int j = __builtin_ctz(q);
            covered += (uint64_t)b.cols[j];
            most_spans = b.spans[j] > most_spans ? b.spans[j] : most_spans;
        }
        // The rows' spans column by column: span k of every row at once,
        // lane j for row j, each boundary stepped from the one before as
        // the scalar loop steps it (eight pixels, or the last span's own),
        // with one reciprocal per boundary.
        const __m256i cols = _mm256_load_si256((const __m256i *)b.cols);
        const __m256i spans = _mm256_load_si256((const __m256i *)b.spans);
        __m256 Wc = _mm256_load_ps(b.W), Uc = _mm256_load_ps(b.U), Vc = _mm256_load_ps(b.V);
        __m256 uc = fzero, vc = fzero;
        if constexpr (!kFlat) {
            const __m256 rw = _mm256_div_ps(one, Wc);
            uc = _mm256_mul_ps(Uc, rw);
            vc = _mm256_mul_ps(Vc, rw);
        }
        for (int k = 0; k < most_spans; k++) {
            const __m256i nk = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(cols, _mm256_set1_epi32(8 * k)), zero), eight);
            const __m256 fn = _mm256_cvtepi32_ps(nk);
            const __m256 Wn = _mm256_add_ps(Wc, _mm256_mul_ps(fn, dw));
            alignas(32) int32_t nv[8], ufk[8], vfk[8], duk[8], dvk[8];
            _mm256_store_si256((__m256i *)nv, nk);
            __m256 Un = Uc, Vn = Vc, un = uc, vn = vc;
            if constexpr (!kFlat) {
                Un = _mm256_add_ps(Uc, _mm256_mul_ps(fn, dU));
                Vn = _mm256_add_ps(Vc, _mm256_mul_ps(fn, dV));
                const __m256 rw = _mm256_div_ps(one, Wn);
                un = _mm256_mul_ps(Un, rw);
                vn = _mm256_mul_ps(Vn, rw);
                // 65536 / n (a row past its last span takes any entry).
                const __m256 st = _mm256_permutevar8x32_ps(span_step, _mm256_sub_epi32(nk, _mm256_set1_epi32(1)));
                _mm256_store_si256((__m256i *)ufk, _mm256_cvttps_epi32(_mm256_mul_ps(uc, fixed_one)));
                _mm256_store_si256((__m256i *)vfk, _mm256_cvttps_epi32(_mm256_mul_ps(vc, fixed_one)));
                _mm256_store_si256((__m256i *)duk, _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(un, uc), st)));
                _mm256_store_si256((__m256i *)dvk, _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(vn, vc), st)));
            }
            // The depths of span k of every row: pixel l's W is the span's
            // start plus dW/dx l times, one addition per step, then each
            // row's eight taken from the columns.
            alignas(32) float Dk[8][8];
            {
                __m256 Dl[8], w = Wc;
                Dl[0] = _mm256_mul_ps(vm, w);
                for (int l = 1; l < 8; l++) {
                    w = _mm256_add_ps(w, dw);
                    Dl[l] = _mm256_mul_ps(vm, w);
                }
                transpose8(Dl, Dk);
            }
            const uint32_t alive = rows_in & bits8(_mm256_cmpgt_epi32(spans, _mm256_set1_epi32(k)));
            for (uint32_t todo = alive; todo; todo &= todo - 1) {
                const int j = __builtin_ctz(todo);
                const int x = b.first[j], n = nv[j];
                const float Y = b.Y[j];
                const int i = b.rows[j] * stride + x + 8 * k;
                // A row of one span goes on past a hidden span (below).
                const uint32_t one_span = b.spans[j] == 1;
                const uint32_t valid = (1u << n) - 1u;
                const __m256 D = _mm256_load_ps(Dk[j]);
                // Inside the row the eight pixels are this lane's alone, so the
                // ones past the triangle may be read (and written back unchanged).
                const bool in_row = x + 8 + 8 * k <= stride;
                __m256 O;
                __m128i P;
                if (in_row) {
                    O = _mm256_loadu_ps(depth + i);
                    P = _mm_loadu_si128((const __m128i *)(ids + i));
                } else {
                    // The row's last pixels: nothing past them is touched.
                    O = _mm256_maskload_ps(depth + i, lanes32(valid));
                    alignas(16) int16_t Pt[8];
                    for (int q = 0; q < 8; q++) Pt[q] = q < n ? ids[i + q] : (int16_t)0;
                    P = _mm_load_si128((const __m128i *)Pt);
                }
                uint32_t draw = 0, tied = 0;
                bool decided = false;
                if (plain_depth) {
                    // Every pixel by the plain rules at once: drawn when
                    // twice as near, else (not over the sky) skipped when
                    // twice as far, else drawn when not farther.  Only
                    // where some pixel lies within the tie band do the
                    // distances have a say, and the rules below decide.
                    const __m256 near2 = gt(D, _mm256_mul_ps(O, two)), plain = le(O, D);
                    const __m256 far2 = gt(O, _mm256_mul_ps(D, two));
                    const __m256 sky = _mm256_castsi256_ps(_mm256_cvtepi16_epi32(_mm_cmplt_epi16(P, zero16)));
                    const __m256 in_span = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane));
                    const __m256 drawv = _mm256_and_ps(
                        in_span, _mm256_or_ps(_mm256_or_ps(near2, _mm256_and_ps(plain, sky)), _mm256_andnot_ps(far2, plain)));
                    decided = true;
                    if (tie) {
                        const __m256 band = _mm256_and_ps(lt(_mm256_mul_ps(O, band_lo), D), lt(D, _mm256_mul_ps(O, band_hi)));
                        const __m256 close = _mm256_andnot_ps(_mm256_or_ps(_mm256_or_ps(near2, sky), far2), _mm256_and_ps(in_span, band));
                        decided = _mm256_testz_ps(close, close) != 0;
                    }
                    if (decided) draw = bits8(drawv);
                }
                if (!decided) {
                    const uint32_t near2 = bits8(gt(D, _mm256_mul_ps(O, two)));
                    const uint32_t plain = bits8(le(O, D));
                    const uint32_t sky = bits8(_mm_cmplt_epi16(P, zero16));
                    draw = (near2 | (sky & plain)) & valid;
                    uint32_t rest = valid & ~(near2 | sky);
                    if (grounded) {
                        // The ground-contact rule: each such pixel on its own.
                        if (rest) {
                            alignas(16) int16_t Pv[8];
                            alignas(32) float Dv[8], Ov[8];
                            _mm_store_si128((__m128i *)Pv, P);
                            _mm256_store_ps(Dv, D);
                            _mm256_store_ps(Ov, O);
                            depth_decide_lanes(rest, Dv, Ov, Pv, Y, dc, draw, tied);
                        }
                    } else {
                        // Twice as far: skipped.  The rest is worked out for all
                        // eight pixels without a branch; what is not in `rest`
                        // is masked away.
                        rest &= ~bits8(gt(O, _mm256_mul_ps(D, two)));
                        if (!tie) {
                            draw |= rest & plain;
                        } else {
                            const uint32_t own = bits8(_mm_cmpeq_epi16(P, vid));
                            if (own_plain) {
                                draw |= rest & own & plain;
                                rest &= ~own;
                            }
                            // The layers of the pixels' objects (sky reads entry 0,
                            // and is not in `rest`).
                            const uint32_t empty = bits8(le(O, fzero));
                            uint32_t other = 0;
                            if (!one_layer) {
                                // Neighbouring pixels mostly show one object: then one
                                // read gives every lane its layer.
                                const __m128i P0 = _mm_shufflelo_epi16(P, 0);
                                const bool one_object =
                                    _mm_movemask_epi8(_mm_cmpeq_epi16(P, _mm_unpacklo_epi64(P0, P0))) == 0xFFFF;
                                const __m256i their_layer =
                                    one_object ? _mm256_set1_epi32(dc.layer[Pi0_of(P)])
                                               : bytes_at(dc.layer, _mm256_max_epi32(_mm256_cvtepi16_epi32(P), zero), id_limit);
                                other = rest & ~bits8(_mm256_cmpeq_epi32(their_layer, tri_layer));
                                const uint32_t layered = rest & other;
                                draw |= layered & empty & plain;
                                draw |= layered & ~empty & (dc.tri_layer == 0 ? 0xFFu : bits8(ge(D, _mm256_mul_ps(O, two))));
                            }
                            // Same layer: within 0.01 per cent the objects' distances decide.
                            const uint32_t same = rest & ~other;
                            const uint32_t plain_here = dc.id < 0 ? same : same & (own | empty);
                            const uint32_t band =
                                bits8(_mm256_and_ps(lt(_mm256_mul_ps(O, band_lo), D), lt(D, _mm256_mul_ps(O, band_hi))));
                            const uint32_t close = same & ~plain_here & band;
                            draw |= (same & ~close) & plain;
                            if (close) {
                                const __m256i Pi = _mm256_max_epi32(_mm256_cvtepi16_epi32(P), zero);
                                const __m256 theirs = _mm256_i32gather_ps(dc.dist, Pi, 4);
                                const __m256 mine = splat(dc.tri_dist);
                                const uint32_t equal = bits8(_mm256_cmp_ps(mine, theirs, _CMP_EQ_OQ));
                                const uint32_t nearer = bits8(lt(mine, theirs));
                                draw |= close & ((equal & plain) | nearer);
                                tied |= close & nearer;
                            }
                        }
                    }
                }
                // A span the depth test hides entirely reads no texel, on a
                // row of several spans, where hidden spans come in runs.  A
                // row of one span goes on, its stores writing back what
                // they read: whether a small triangle's row is hidden is a
                // guess the branch would often get wrong.
                if constexpr (kFlat) {
                    if (!draw) continue;
                    __m256i col = flat_colour;
                    if (tie_mark) col = _mm256_blendv_epi8(col, tie_colour, lanes32(tied));
                    store8(colour, depth, index, ids, i, in_row, lanes32(draw), col, D, O, flat_index16, P, vid);
                    continue;
                }
                if ((draw | one_span) == 0) continue;
                // Texel offsets: u and v step in 16.16 from the span's start.
                const __m256i u = _mm256_add_epi32(_mm256_set1_epi32(ufk[j]), _mm256_mullo_epi32(lane, _mm256_set1_epi32(duk[j])));
                const __m256i v = _mm256_add_epi32(_mm256_set1_epi32(vfk[j]), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dvk[j])));
                const __m256i tu = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(u, 16), zero), c255);
                const __m256i tv = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 16), zero), c255);
                const __m256i off = _mm256_or_si256(_mm256_slli_epi32(tv, 8), tu);
                // Past a short frame's end a pixel is not drawn, and its read
                // takes the frame's last byte.
                const __m256i last = _mm256_min_epi32(off, tex_last);
                const __m128i at = _mm_packus_epi32(_mm256_castsi256_si128(last), _mm256_extracti128_si256(last, 1));
                __m128i c = zero16, raw = zero16, col0 = zero16, col1 = zero16;
                fetch_texel<0, kDistRow>(pixels, dist_row, pal, at, c, raw, col0);
                fetch_texel<1, kDistRow>(pixels, dist_row, pal, at, c, raw, col0);
                fetch_texel<2, kDistRow>(pixels, dist_row, pal, at, c, raw, col0);
                fetch_texel<3, kDistRow>(pixels, dist_row, pal, at, c, raw, col0);
                fetch_texel<4, kDistRow>(pixels, dist_row, pal, at, c, raw, col1);
                fetch_texel<5, kDistRow>(pixels, dist_row, pal, at, c, raw, col1);
                fetch_texel<6, kDistRow>(pixels, dist_row, pal, at, c, raw, col1);
                fetch_texel<7, kDistRow>(pixels, dist_row, pal, at, c, raw, col1);
                uint32_t drawn = draw;
                if (short_frame) drawn &= bits8(_mm256_cmpgt_epi32(tex_size, off));
                if (kCutout) drawn &= ~bits8(_mm_cmpeq_epi16(kDistRow ? raw : c, zero16));
                __m256i col = _mm256_inserti128_si256(_mm256_castsi128_si256(col0), col1, 1);
                if (tie_mark) col = _mm256_blendv_epi8(col, tie_colour, lanes32(tied));
                store8(colour, depth, index, ids, i, in_row, lanes32(drawn), col, D, O, c, P, vid);
            }
            Wc = Wn;
            Uc = Un;
            Vc = Vn;
            uc = un;
            vc = vn;
        }
    }
    return covered;
}

}  // namespace

namespace fill_detail {

bool avx2_built() { return true; }

uint64_t fill_avx2(const Setup &s, uint32_t lane_mask, const QueuedTri *t) {
    if (s.routine == MAT_CUTOUT)
        return t->dist_row ? fill8<true, true, false>(s, lane_mask, t) : fill8<true, false, false>(s, lane_mask, t);
    return t->dist_row ? fill8<false, true, false>(s, lane_mask, t) : fill8<false, false, false>(s, lane_mask, t);
}

uint64_t fill_flat_avx2(const Setup &s, uint32_t lane_mask, const QueuedTri *t) {
    return fill8<false, false, true>(s, lane_mask, t);
}

}  // namespace fill_detail

#else

namespace fill_detail {

bool avx2_built() { return false; }
uint64_t fill_avx2(const Setup &, uint32_t, const QueuedTri *) { return 0; }
uint64_t fill_flat_avx2(const Setup &, uint32_t, const QueuedTri *) { return 0; }

}  // namespace fill_detail

#endif
