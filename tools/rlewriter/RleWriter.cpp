/*
 * Encodes a palette picture row by row into run-length data and can put a palette file header
 * around the result. EncodeBlock reduces the key index and the alpha plane to one effective alpha
 * per pixel, cuts the row into stretches of one class and hands them to a RowEncoder, which
 * appends to a run buffer shared by the rows. The header and row offsets are written last because
 * they depend on the finished runs. WrapSfp parses a block before wrapping it, and BuildSfp chains
 * the two. A failing call sets the error text and leaves the output vector as it was.
 */
#include "RleWriter.h"

#include "RleFormat.h"

namespace rlewriter {

namespace {

// Low byte first; bits above 16 are dropped. PutU32 builds on this order, so 0x12345678 becomes 78
// 56 34 12.
void PutU16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// The kind takes the top two bits and a short count the low six. A longer count leaves those six
// bits zero and follows as 16 bits: in hex, kind 1 with count 5 gives 45, and with an extended
// count of 300 gives 40 2C 01. Zero low bits mark the long form, so count must be at least 1.
void PutControl(std::vector<uint8_t>* out, int kind, int count) {
    if (count <= rle::kInlineCountMax) {
        out->push_back(uint8_t((kind << 6) | count));
    } else {
        out->push_back(uint8_t(kind << 6));
        PutU16(out, uint32_t(count));
    }
}

// Works on a single row. The three pointers are borrowed and must outlive the encoder, and
// positions are columns within the row.
class RowEncoder {
public:
    RowEncoder(const uint8_t* indices, const uint8_t* alpha, std::vector<uint8_t>* out)
        : m_indices(indices), m_alpha(alpha), m_out(out) {}
    // Set by the two alpha run kinds; EncodeBlock gathers it over the rows into the block's flag.
    bool translucent = false;

    // Pixels [from, to) all of one class.
    void Skip(int count) {
        // A stretch longer than one control can count is split into several runs of the same kind;
        // an empty one writes nothing.
        while (count > 0) {
            int n = count > rle::kExtendedCountMax ? rle::kExtendedCountMax : count;
            PutControl(m_out, rle::kRunSkip, n);
            count -= n;
        }
    }
    void Copy(int from, int to) {
        while (from < to) {
            int n = to - from > rle::kExtendedCountMax ? rle::kExtendedCountMax : to - from;
            PutControl(m_out, rle::kRunCopy, n);
            m_out->insert(m_out->end(), m_indices + from, m_indices + from + n);
            from += n;
        }
    }
    void AlphaRun(int from, int to, uint8_t a) {
        translucent = true;
        while (from < to) {
            int n = to - from > rle::kExtendedCountMax ? rle::kExtendedCountMax : to - from;
            PutControl(m_out, rle::kRunAlpha, n);
            // The shared alpha stands once, before the indices. Each split part repeats it, since
            // each part has its own control.
            m_out->push_back(a);
            m_out->insert(m_out->end(), m_indices + from, m_indices + from + n);
            from += n;
        }
    }
    void PixelAlpha(int from, int to) {
        translucent = true;
        while (from < to) {
            int n = to - from > rle::kExtendedCountMax ? rle::kExtendedCountMax : to - from;
            PutControl(m_out, rle::kRunPixelAlpha, n);
            for (int i = from; i < from + n; ++i) {
                m_out->push_back(m_indices[i]);
                m_out->push_back(m_alpha[i]);
            }
            from += n;
        }
    }
    // A stretch [from, to) of translucent pixels.
    void Translucent(int from, int to) {
        // With alphas 10, 20, 20, 20, 30, the three 20s become an alpha run, the 10 is written
        // before it as a per-pixel run and the 30 after it as another.
        int pending = from;  // start of pixels waiting for a per-pixel run
        int i = from;
        while (i < to) {
            int j = i + 1;
            while (j < to && m_alpha[j] == m_alpha[i]) ++j;
            // Three equal pixels take five bytes as an alpha run (control, alpha, three indices)
            // but six as index and alpha pairs; with two pixels it is four either way.
            if (j - i >= 3) {
                PixelAlpha(pending, i);
                AlphaRun(i, j, m_alpha[i]);
                pending = j;
            }
            i = j;
        }
        PixelAlpha(pending, to);
    }

private:
    const uint8_t* m_indices;
    const uint8_t* m_alpha;  // the row's effective alpha
    std::vector<uint8_t>* m_out;
};

}  // namespace

bool EncodeBlock(const IndexedPicture& picture, std::vector<uint8_t>* out, std::string* error) {
    std::string dummy;
    if (!error) error = &dummy;
    if (!out) {
        *error = "no output";
        return false;
    }
    const int w = picture.width, h = picture.height;
    if (w < 1 || h < 1 || w > rle::kMaxSide || h > rle::kMaxSide) {
        *error = "picture size out of range (1.." + std::to_string(rle::kMaxSide) + ")";
        return false;
    }
    // Widened before multiplying, so the product is not computed in int.
    size_t pixels = size_t(w) * size_t(h);
    if (picture.indices.size() != pixels) {
        *error = "index count differs from width x height";
        return false;
    }
    if (!picture.alpha.empty() && picture.alpha.size() != pixels) {
        *error = "alpha count differs from width x height";
        return false;
    }
    std::vector<uint8_t> runs;
    std::vector<uint32_t> rowOffsets;
    std::vector<uint8_t> rowAlpha(static_cast<size_t>(w));
    bool translucent = false;
    for (int y = 0; y < h; ++y) {
        // Offsets count from the first run byte, not from the block start. A fully transparent row
        // writes no runs and shares its offset with the next row.
        rowOffsets.push_back(uint32_t(runs.size()));
        const uint8_t* idx = picture.indices.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            uint8_t a = picture.alpha.empty() ? 255 : picture.alpha[size_t(y) * size_t(w) + size_t(x)];
            // The key wins over the alpha plane: a pixel with the key index is transparent
            // whatever its alpha byte says.
            if (picture.key >= 0 && idx[x] == picture.key) a = 0;
            rowAlpha[size_t(x)] = a;
        }
        RowEncoder enc(idx, rowAlpha.data(), &runs);
        // The last pixel that is not transparent: trailing transparent pixels need no run.
        int end = w;
        while (end > 0 && rowAlpha[size_t(end - 1)] == 0) --end;
        // Each pass takes the longest stretch of one class. Alphas 0, 0, 255, 255, 0 give end = 4,
        // then a skip of 2 and a copy of 2.
        int x = 0;
        while (x < end) {
            uint8_t a = rowAlpha[size_t(x)];
            int cls = a == 0 ? 0 : a == 255 ? 1 : 2;
            int j = x + 1;
            while (j < end) {
                uint8_t b = rowAlpha[size_t(j)];
                int c2 = b == 0 ? 0 : b == 255 ? 1 : 2;
                if (c2 != cls) break;
                ++j;
            }
            if (cls == 0)
                enc.Skip(j - x);
            else if (cls == 1)
                enc.Copy(x, j);
            else
                enc.Translucent(x, j);
            x = j;
        }
        translucent = translucent || enc.translucent;
        // Row offsets and the run size are stored as 32 bits, so the total is checked before the
        // next row records its offset.
        if (runs.size() > 0xFFFFFFF0u) {
            *error = "picture too large";
            return false;
        }
    }
    // Nothing can be refused from here on, so the caller's vector is replaced only now. The fixed
    // header takes 16 bytes, followed by one 4-byte offset per row and the runs.
    out->clear();
    PutU32(out, rle::kBlockMagic);
    PutU16(out, uint32_t(w));
    PutU16(out, uint32_t(h));
    PutU16(out, translucent ? rle::kFlagTranslucent : 0);
    PutU16(out, 0);
    PutU32(out, uint32_t(runs.size()));
    for (uint32_t off : rowOffsets) PutU32(out, off);
    out->insert(out->end(), runs.begin(), runs.end());
    return true;
}

bool WrapSfp(const std::vector<uint8_t>& block, const uint16_t* palette, int count, std::vector<uint8_t>* out,
             std::string* error) {
    std::string dummy;
    if (!error) error = &dummy;
    if (!out) {
        *error = "no output";
        return false;
    }
    rle::BlockView view;
    // Supplies the size, the translucency and the block's own length for the header; bytes beyond
    // that length are not copied.
    if (const char* why = rle::ParseBlock(block.data(), block.size(), &view)) {
        *error = std::string("block refused: ") + why;
        return false;
    }
    if (count < 0 || count > 256 || (count > 0 && !palette)) {
        *error = "palette count out of range (0..256)";
        return false;
    }
    // The count is one byte and the client sets entry 255 itself (magenta): at most 255
    // entries are written. 16 would be refused as a 16-bit picture, so 17 are written then.
    int written = count > 255 ? 255 : count;
    if (written == 16) written = 17;
    // With count 16, 17 entries are written and the data starts at 20 + 34 = 54.
    uint64_t dataOffset = rle::kSfpHeaderSize + 2u * uint64_t(written);
    uint64_t fileSize = dataOffset + view.blockSize;
    if (fileSize > 0xFFFFFFFFu) {
        *error = "picture too large";
        return false;
    }
    // The block is read after this clear, so block and out must be different vectors.
    out->clear();
    PutU16(out, rle::kSfpMagic);
    PutU32(out, uint32_t(fileSize));
    PutU32(out, uint32_t(view.width));
    PutU32(out, uint32_t(view.height));
    out->push_back(uint8_t(written));
    out->push_back(view.translucent ? rle::kSfpFlagTranslucent : 0);
    PutU32(out, uint32_t(dataOffset));
    // Reads only the caller's count entries; the padding entry is 0, which is black.
    for (int i = 0; i < written; ++i) PutU16(out, i < count ? palette[i] : 0);
    out->insert(out->end(), block.begin(), block.begin() + std::ptrdiff_t(view.blockSize));
    return true;
}

bool BuildSfp(const IndexedPicture& picture, const uint16_t* palette, int count, std::vector<uint8_t>* out,
              std::string* error) {
    std::vector<uint8_t> block;
    if (!EncodeBlock(picture, &block, error)) return false;
    return WrapSfp(block, palette, count, out, error);
}

}  // namespace rlewriter
