/*
 * Flattens a tree of records into the tables of one file and rebuilds such a tree from bytes.
 * Callers grow the tree through Add, AddChild and AddBlock; Build checks it, numbers the records
 * level by level and writes header, record table, block table and payload in that order. WriteTo
 * stores what Build made. ReadRecords follows the numbers back down from the top-level records.
 */
#include "RecordWriter.h"

#include "ScriptWriter.h"

#include <string.h>

#include <deque>
#include <unordered_set>

namespace recordwriter {

RecordNode& RecordNode::AddChild(int id, std::string data) {
    m_children.push_back(std::unique_ptr<RecordNode>(new RecordNode(id, std::move(data))));
    return *m_children.back();
}

// Answers this node, so a chain of calls stays on the same record, whereas AddChild moves on to
// the child.
RecordNode& RecordNode::AddBlock(std::string bytes) {
    m_blocks.push_back(std::move(bytes));
    return *this;
}

RecordNode& CRecordWriter::Add(int id, std::string data) {
    m_top.push_back(std::unique_ptr<RecordNode>(new RecordNode(id, std::move(data))));
    return *m_top.back();
}

void PutU8(std::string* bytes, uint8_t value) { bytes->push_back(char(value)); }

void PutU16(std::string* bytes, uint16_t value) {
    bytes->push_back(char(value & 0xFF));
    bytes->push_back(char(value >> 8));
}

void PutI32(std::string* bytes, int32_t value) {
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i) bytes->push_back(char((v >> (8 * i)) & 0xFF));
}

// Copies the bits rather than converting the number: 1.0f gives 00 00 80 3F.
void PutF32(std::string* bytes, float value) {
    uint32_t v;
    memcpy(&v, &value, 4);
    PutI32(bytes, int32_t(v));
}

// Grows the string with zeros when it is too short: 2 bytes and offset 4 make 8 bytes, with bytes
// 2 and 3 zero.
void SetU32(std::string* bytes, size_t offset, uint32_t value) {
    if (offset + 4 > bytes->size()) bytes->resize(offset + 4, '\0');
    for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = char((value >> (8 * i)) & 0xFF);
}

namespace {

bool Refuse(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

bool CRecordWriter::Build(std::string* out, std::string* error) const {
    out->clear();
    // Level by level: the top level, then the children of each record in table order.
    std::vector<const RecordNode*> order;
    std::unordered_set<int> topIds;
    for (const auto& node : m_top) {
        if (!topIds.insert(node->Id()).second) return Refuse(error, "two top-level records have the id " + std::to_string(node->Id()));
        order.push_back(node.get());
    }
    std::vector<uint32_t> firstChild;
    // The list grows while it is walked, hence the index: push_back may move the elements and
    // break an iterator.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order.size() > recordformat::kMaxRecords) return Refuse(error, "too many records");
        // The children appended next start at this position and lie side by side, so a first index
        // and a count describe them. With top records A and B, children C and D of A and E of B,
        // the order is A B C D E, and firstChild is 2 for A and 4 for B.
        firstChild.push_back(uint32_t(order.size()));
        for (size_t c = 0; c < order[i]->ChildCount(); ++c) order.push_back(&order[i]->Child(c));
    }
    if (order.size() > recordformat::kMaxRecords) return Refuse(error, "too many records");
    uint64_t blockCount = 0;
    for (const RecordNode* r : order) blockCount += r->Blocks().size();
    if (blockCount > recordformat::kMaxBlocks) return Refuse(error, "too many data blocks");

    const uint64_t recordTable = recordformat::kHeaderSize;
    const uint64_t blockTable = recordTable + uint64_t(order.size()) * recordformat::kRecordEntrySize;
    uint64_t payload = blockTable + blockCount * recordformat::kBlockEntrySize;
    uint64_t total = payload;
    for (const RecordNode* r : order) {
        total += r->Data().size();
        for (const std::string& b : r->Blocks()) total += b.size();
    }
    if (total > recordformat::kMaxFileSize) return Refuse(error, "the file would be larger than the format allows");

    std::string bytes;
    bytes.reserve(size_t(total));
    // The header fields below add up to 32 bytes (4 + 2 + 2 + 6 * 4) and must match kHeaderSize,
    // since the table offsets are computed from it.
    bytes.append(recordformat::kMagic, 4);
    PutU16(&bytes, recordformat::kVersion);
    PutU16(&bytes, recordformat::kHeaderSize);
    PutI32(&bytes, int32_t(order.size()));
    PutI32(&bytes, int32_t(m_top.size()));
    PutI32(&bytes, int32_t(recordTable));
    PutI32(&bytes, int32_t(blockCount));
    PutI32(&bytes, int32_t(blockTable));
    PutI32(&bytes, 0);

    std::string blocks;
    std::string data;
    uint32_t nextBlock = 0;
    uint64_t at = payload;
    for (size_t i = 0; i < order.size(); ++i) {
        const RecordNode* r = order[i];
        // The eight fields of 4 bytes must likewise match kRecordEntrySize.
        PutI32(&bytes, r->Id());
        PutI32(&bytes, int32_t(at));
        PutI32(&bytes, int32_t(r->Data().size()));
        PutI32(&bytes, int32_t(nextBlock));
        PutI32(&bytes, int32_t(r->Blocks().size()));
        PutI32(&bytes, r->ChildCount() ? int32_t(firstChild[i]) : 0);
        PutI32(&bytes, int32_t(r->ChildCount()));
        PutI32(&bytes, 0);
        data += r->Data();
        // Block offsets count from the start of the record's own data, which comes first. With 10
        // bytes of data and blocks of 4 and 6, the offsets are 10 and 14, and at moves on by 20.
        uint64_t offset = r->Data().size();
        for (const std::string& b : r->Blocks()) {
            PutI32(&blocks, int32_t(offset));
            PutI32(&blocks, int32_t(b.size()));
            data += b;
            offset += b.size();
        }
        nextBlock += uint32_t(r->Blocks().size());
        at += offset;
    }
    // This order must agree with blockTable and payload above.
    bytes += blocks;
    bytes += data;
    out->swap(bytes);
    return true;
}

bool CRecordWriter::WriteTo(const std::string& path, std::string* error) const {
    std::string bytes;
    if (!Build(&bytes, error)) return false;
    return scriptwriter::WriteScriptFile(path.c_str(), bytes, error);
}

namespace {

const int kMaxReadDepth = 256;

bool ReadTree(const std::string& bytes, const recordformat::Layout& layout, uint32_t index, int depth, ReadRecord* out) {
    // Depth is the one reason for a false answer, which lets ReadRecords name it in its message.
    // Top-level records have depth 1, so level 256 passes and 257 fails.
    if (depth > kMaxReadDepth) return false;
    const recordformat::Record& r = layout.records[index];
    out->id = r.id;
    out->data = bytes.substr(r.dataOffset, r.dataSize);
    for (uint32_t b = 0; b < r.blockCount; ++b) {
        const recordformat::Block& block = layout.blocks[r.firstBlock + b];
        out->blocks.push_back(bytes.substr(size_t(r.dataOffset) + block.offset, block.size));
    }
    // Sized once before the loop, so the addresses passed down stay valid.
    out->children.resize(r.childCount);
    for (uint32_t c = 0; c < r.childCount; ++c) {
        if (!ReadTree(bytes, layout, r.firstChild + c, depth + 1, &out->children[c])) return false;
    }
    return true;
}

}  // namespace

bool ReadRecords(const std::string& bytes, std::vector<ReadRecord>* out, std::string* error) {
    out->clear();
    recordformat::Layout layout;
    if (!recordformat::ReadLayout(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &layout, error))
        return false;
    // Build puts the top-level records first in the table, so indexes 0 to topCount - 1 are the
    // roots.
    out->resize(layout.topCount);
    for (uint32_t i = 0; i < layout.topCount; ++i) {
        if (!ReadTree(bytes, layout, i, 1, &(*out)[i])) {
            // Trees read so far are dropped, so a refusal leaves the list empty.
            out->clear();
            if (error) *error = "records nested deeper than " + std::to_string(kMaxReadDepth) + " levels";
            return false;
        }
    }
    return true;
}

}  // namespace recordwriter
