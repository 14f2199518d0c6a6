#include "printing/png_raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "printing/dot_threshold.h"

namespace {

constexpr uchar kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// No printout comes near this (the decoder's own limit for an image is the
// same); larger files are left to it.
constexpr qint64 kMaxInflated = qint64(256) << 20;

quint32 be32(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

bool isType(const uchar *type, const char *name) { return std::memcmp(type, name, 4) == 0; }

struct Header
{
    int width = 0;
    int height = 0;
    int channels = 0;
};

std::optional<Header> readHeader(const QByteArray &png)
{
    const auto *p = reinterpret_cast<const uchar *>(png.constData());
    if (png.size() < 8 + 8 + 13 + 4 || std::memcmp(p, kSignature, 8) != 0)
        return std::nullopt;
    const uchar *chunk = p + 8;
    if (be32(chunk) != 13 || !isType(chunk + 4, "IHDR"))
        return std::nullopt;
    const uchar *d = chunk + 8;
    const quint32 width = be32(d);
    const quint32 height = be32(d + 4);
    const int depth = d[8], colour = d[9], compression = d[10], filter = d[11], interlace = d[12];
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0x7FFFFFFF || depth != 8 || compression != 0
        || filter != 0 || interlace != 0)
        return std::nullopt;
    int channels = 0;
    switch (colour) {
    case 0: channels = 1; break; // grey
    case 2: channels = 3; break; // RGB
    case 4: channels = 2; break; // grey with alpha
    case 6: channels = 4; break; // RGBA
    default: return std::nullopt; // palette, or no such kind
    }
    if (qint64(height) * (1 + qint64(width) * channels) > kMaxInflated)
        return std::nullopt;
    return Header{int(width), int(height), channels};
}

// The image data (every IDAT, in order), when the chunks are exactly as a
// plain PNG has them and nothing among them changes the pixels.
std::optional<QByteArray> imageData(const QByteArray &png)
{
    const auto *p = reinterpret_cast<const uchar *>(png.constData());
    const qint64 size = png.size();
    QByteArray data;
    qint64 pos = 8;
    bool inData = false, dataDone = false;
    for (bool first = true;; first = false) {
        if (size - pos < 12)
            return std::nullopt;
        const quint32 length = be32(p + pos);
        if (length > quint32(size - pos - 12))
            return std::nullopt;
        const uchar *type = p + pos + 4;
        if (libdeflate_crc32(0, type, size_t(length) + 4) != be32(type + 4 + length))
            return std::nullopt;
        if (isType(type, "IDAT")) {
            if (dataDone)
                return std::nullopt;
            inData = true;
            data.append(reinterpret_cast<const char *>(type + 4), qsizetype(length));
        } else {
            dataDone = inData;
            if (isType(type, "IEND"))
                break;
            // A transparency key, or after the header any other critical
            // chunk (capital first letter): a palette, a second header.
            if (isType(type, "tRNS") || (!first && !(type[0] & 0x20)))
                return std::nullopt;
        }
        pos += 12 + qint64(length);
    }
    if (data.isEmpty())
        return std::nullopt;
    return data;
}

// The Paeth predictor: whichever of left, above and upper left is nearest
// to left + above − upper left.
inline int paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

#if defined(__SSE2__)
// Pixels move in and out through a register: three single-byte moves into
// a 4-byte word on the stack stall the load that follows them.
template<int bpp>
inline int loadPixel(const uchar *p)
{
    int v;
    if constexpr (bpp == 4)
        std::memcpy(&v, p, 4);
    else
        v = p[0] | p[1] << 8 | p[2] << 16;
    return v;
}

inline __m128i widened(int pixel) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), _mm_setzero_si128()); }

template<int bpp>
inline void storePixel(uchar *p, __m128i v)
{
    const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
    if constexpr (bpp == 4) {
        std::memcpy(p, &packed, 4);
    } else {
        p[0] = uchar(packed);
        p[1] = uchar(packed >> 8);
        p[2] = uchar(packed >> 16);
    }
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Paeth on 3- and 4-byte pixels: the samples of one pixel at a time, side by
// side in 16-bit lanes; each pixel still waits for the one to its left.
// Where the pixel above equals the one above-left (paper, mostly), the
// predictor is the left pixel and most of the work is skipped.
template<int bpp>
void paethPixels(const uchar *in, uchar *out, const uchar *prev, int stride)
{
    const __m128i mask = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    int above = 0, aboveLeft = 0;
    for (int i = 0; i + bpp <= stride; i += bpp, aboveLeft = above) {
        above = loadPixel<bpp>(prev + i);
        const __m128i x = widened(loadPixel<bpp>(in + i));
        if (above == aboveLeft) {
            a = _mm_and_si128(_mm_add_epi16(x, a), mask);
            storePixel<bpp>(out + i, a);
            continue;
        }
        c = widened(aboveLeft);
        const __m128i b = widened(above);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
        const __m128i takeA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)); // 0 where a wins
        const __m128i takeC = _mm_cmpgt_epi16(pb, pc);                                         // else c, or b
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeC, c), _mm_andnot_si128(takeC, b));
        const __m128i predictor = _mm_or_si128(_mm_andnot_si128(takeA, a), _mm_and_si128(takeA, bOrC));
        a = _mm_and_si128(_mm_add_epi16(x, predictor), mask);
        storePixel<bpp>(out + i, a);
    }
}

// Sub on 4-byte pixels, four pixels at a time: a running sum within the
// register, then the last pixel of the block before added to all four.
void subPixels4(const uchar *in, uchar *out, int stride)
{
    __m128i carry = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= stride; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi8(v, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), v);
        carry = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
    }
    for (; i < std::min(4, stride); ++i)
        out[i] = in[i];
    for (; i < stride; ++i)
        out[i] = uchar(in[i] + out[i - 4]);
}
#endif

// The row with its filter undone: the row itself when it has none, else out.
// prev is the row above, already undone. Null for an unknown filter.
const uchar *unfilter(uchar filter, const uchar *in, uchar *out, const uchar *prev, int stride, int bpp)
{
    switch (filter) {
    case 0:
        return in;
    case 1:
#if defined(__SSE2__)
        if (bpp == 4) {
            subPixels4(in, out, stride);
            return out;
        }
#endif
        for (int i = 0; i < bpp; ++i)
            out[i] = in[i];
        for (int i = bpp; i < stride; ++i)
            out[i] = uchar(in[i] + out[i - bpp]);
        return out;
    case 2:
        for (int i = 0; i < stride; ++i)
            out[i] = uchar(in[i] + prev[i]);
        return out;
    case 3:
        for (int i = 0; i < bpp; ++i)
            out[i] = uchar(in[i] + (prev[i] >> 1));
        for (int i = bpp; i < stride; ++i)
            out[i] = uchar(in[i] + ((out[i - bpp] + prev[i]) >> 1));
        return out;
    case 4:
#if defined(__SSE2__)
        if (bpp == 4) {
            paethPixels<4>(in, out, prev, stride);
            return out;
        }
        if (bpp == 3) {
            paethPixels<3>(in, out, prev, stride);
            return out;
        }
#endif
        for (int i = 0; i < bpp; ++i)
            out[i] = uchar(in[i] + prev[i]);
        for (int i = bpp; i < stride; ++i)
            out[i] = uchar(in[i] + paeth(out[i - bpp], prev[i], prev[i - bpp]));
        return out;
    default:
        return nullptr;
    }
}

// Bit i of the index at bit 3 − i: four dots, leftmost first, into a nibble.
constexpr uchar kReversed4[16] = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};

inline uchar reversed8(unsigned bits) { return uchar(kReversed4[bits & 0xF] << 4 | kReversed4[(bits >> 4) & 0xF]); }

#if defined(__SSE2__)
// Four RGBA pixels → a nibble of dots. The threshold of DotThreshold::dark
// rearranged: a × (8160 − S) > 1036320, with S in 16-bit halves and the
// product from madd.
inline unsigned darkRgba4(__m128i v)
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i r = _mm_and_si128(v, byte);
    const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
    const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 16), byte);
    const __m128i a = _mm_srli_epi32(v, 24);
    const __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi32(11)), _mm_slli_epi32(g, 4)),
                                    _mm_mullo_epi16(b, _mm_set1_epi32(5)));
    const __m128i product = _mm_madd_epi16(_mm_sub_epi32(_mm_set1_epi32(8160), s), a);
    return unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(product, _mm_set1_epi32(1036320)))));
}
#endif

// The row's dots packed into out (whole bytes, leftmost dot in the top bit).
void packRow(const uchar *row, int width, int channels, uchar *out, uchar *dark)
{
    using namespace DotThreshold;
    int x = 0;
#if defined(__SSE2__)
    if (channels == 4) {
        const __m128i white = _mm_set1_epi8(char(0xFF));
        for (; x + 8 <= width; x += 8, row += 32) {
            const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 16));
            // Most of a receipt is paper: eight opaque white pixels are no dots.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(left, right), white)) == 0xFFFF)
                *out++ = 0;
            else
                *out++ = uchar(kReversed4[darkRgba4(left)] << 4 | kReversed4[darkRgba4(right)]);
        }
    } else if (channels == 3) {
        // What the browser captures: opaque RGB, mostly white.
        const __m128i white = _mm_set1_epi8(char(0xFF));
        for (; x + 8 <= width; x += 8, row += 24) {
            const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row));
            const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 8));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(front, back), white)) == 0xFFFF) {
                *out++ = 0;
                continue;
            }
            unsigned bits = 0;
            for (const uchar *p = row; p < row + 24; p += 3)
                bits = bits << 1 | darkOpaque(p[0], p[1], p[2]);
            *out++ = uchar(bits);
        }
    } else if (channels == 1) {
        for (; x + 16 <= width; x += 16, row += 16, out += 2) {
            // A grey below 128 is one whose top bit is clear.
            const unsigned light = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row))));
            out[0] = reversed8(~light);
            out[1] = reversed8(~light >> 8);
        }
    }
#endif
    // The rest one dot at a time.
    const int left = width - x;
    if (left == 0)
        return;
    std::fill(dark, dark + ((left + 7) & ~7), uchar(0));
    switch (channels) {
    case 1:
        for (int i = 0; i < left; ++i)
            dark[i] = darkGrey(row[i]);
        break;
    case 2:
        for (int i = 0; i < left; ++i, row += 2)
            dark[i] = DotThreshold::dark(row[0], row[0], row[0], row[1]);
        break;
    case 3:
        for (int i = 0; i < left; ++i, row += 3)
            dark[i] = darkOpaque(row[0], row[1], row[2]);
        break;
    default:
        for (int i = 0; i < left; ++i, row += 4)
            dark[i] = DotThreshold::dark(row[0], row[1], row[2], row[3]);
        break;
    }
    pack(dark, (left + 7) / 8, out);
}

} // namespace

std::optional<QSize> PngRaster::directSize(const QByteArray &png)
{
    const auto header = readHeader(png);
    if (!header)
        return std::nullopt;
    return QSize(header->width, header->height);
}

namespace {

// Memory for the inflated rows, kept by each thread for its next printout:
// pages touched for the first time cost more than inflating into them, and
// the allocator hands blocks this large back to the system once freed. A
// printout over 24 MB inflates into memory of its own (`own`).
uchar *inflatedRows(size_t size, std::unique_ptr<uchar[]> &own)
{
    constexpr size_t kMaxKept = size_t(24) << 20;
    thread_local std::unique_ptr<uchar[]> kept;
    thread_local size_t keptSize = 0;
    if (size > kMaxKept) {
        own.reset(new uchar[size]);
        return own.get();
    }
    if (keptSize < size) {
        kept.reset(new uchar[size]);
        keptSize = size;
    }
    return kept.get();
}

} // namespace

std::optional<QByteArray> PngRaster::rows(const QByteArray &png)
{
    const auto header = readHeader(png);
    if (!header)
        return std::nullopt;
    const auto data = imageData(png);
    if (!data)
        return std::nullopt;

    const int width = header->width, height = header->height, bpp = header->channels;
    const int stride = width * bpp;
    const size_t inflatedSize = size_t(height) * size_t(1 + stride);
    // Not cleared: the inflater writes every byte or fails.
    std::unique_ptr<uchar[]> own;
    uchar *const inflated = inflatedRows(inflatedSize, own);
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
        return std::nullopt;
    size_t used = 0;
    // Exactly the image's bytes, and the stream ends where the data ends.
    if (libdeflate_zlib_decompress_ex(inflater.get(), data->constData(), size_t(data->size()), inflated,
                                      inflatedSize, &used, nullptr)
            != LIBDEFLATE_SUCCESS
        || used != size_t(data->size()))
        return std::nullopt;

    const int rowBytes = (width + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * height, Qt::Uninitialized);
    auto *dst = reinterpret_cast<uchar *>(out.data());
    std::vector<uchar> dark(size_t(rowBytes) * 8);
    // Undone rows go to two scratch rows in turn, so the inflated data is
    // only read.
    std::vector<uchar> scratch(size_t(stride) * 2);
    const std::vector<uchar> none(size_t(stride), 0);
    const uchar *prev = none.data();
    const uchar *line = inflated;
    for (int y = 0; y < height; ++y, line += 1 + stride, dst += rowBytes) {
        const uchar *row = unfilter(line[0], line + 1, scratch.data() + size_t(y & 1) * size_t(stride), prev, stride, bpp);
        if (!row)
            return std::nullopt;
        packRow(row, width, bpp, dst, dark.data());
        prev = row;
    }
    return out;
}
