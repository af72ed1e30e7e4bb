// fuzzseeds <folder>: seeds for the fuzz targets of tests/fuzz, each written by the writer of
// its format: record files (rcf/) by the record writer, packs (fsp/) by the pack writer,
// profiles (ini/) by WritePrivateProfileStringA, and the inputs of the launch and archive
// targets (launch/, archive/) as those targets read them, frame-order files (framesort/) by
// the frame-order writer, occupancy masks (mask/) as bmp.rcf keeps them, and the client
// world's messages (world/) as its target reads them, the demo data's creation records of
// every item class (item/), each as a record and as an archive, the demo's bmp.rcf, ani.rcf and
// magic.res as the view-records target reads them (viewrec/), and particle tables
// (particle/), each also with values at the ends of the int range.
#include "DemoClassRecords.h"
#include "FrameSortWriter.h"
#include "PackWriter.h"
#include "RecordWriter.h"
#include "ViewData.h"
#include "win32.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

#include <climits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using packwriter::CPackWriter;
using recordwriter::CRecordWriter;
using recordwriter::RecordNode;

namespace {

bool g_ok = true;

// Makes a folder (an existing one is fine).
void MakeFolder(const std::string& folder) {
#ifdef _WIN32
    _mkdir(folder.c_str());
#else
    mkdir(folder.c_str(), 0755);
#endif
}

void Save(const std::string& folder, const std::string& name, const std::string& bytes) {
    MakeFolder(folder);
    std::string path = folder + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "fuzzseeds: cannot write %s\n", path.c_str());
        g_ok = false;
    }
}

// Builds each writer's file and saves it under its name; a writer that fails is reported.
template <class Writer>
void SaveBuilt(const std::string& folder, std::initializer_list<std::pair<const char*, const Writer*>> files) {
    for (const auto& f : files) {
        std::string bytes, error;
        if (!f.second->Build(&bytes, &error)) {
            fprintf(stderr, "fuzzseeds: %s: %s\n", f.first, error.c_str());
            g_ok = false;
            continue;
        }
        Save(folder, f.first, bytes);
    }
}

void Records(const std::string& folder) {
    CRecordWriter one;
    one.Add(1, "one record");
    CRecordWriter tree;
    RecordNode& a = tree.Add(10, "parent");
    a.AddChild(11, "child a").AddBlock("block of a");
    a.AddChild(12, std::string(40, 'x'));
    a.AddBlock("first").AddBlock(std::string(16, '\x7f'));
    tree.Add(20, "second top").AddChild(21, "");
    CRecordWriter empty;
    SaveBuilt<CRecordWriter>(folder, {{"one.rcf", &one}, {"tree.rcf", &tree}, {"empty.rcf", &empty}});
}

void Packs(const std::string& folder) {
    CPackWriter small;
    small.Add("Data\\Scp\\monster.cse", "1,2,3\n");
    small.Add("data\\pic\\a.sfp", std::string(64, '\x01'), "extra");
    CPackWriter one;
    one.Add("config.ini", "[Option]\r\nIsMicro=0\r\n");
    CPackWriter none;
    SaveBuilt<CPackWriter>(folder, {{"small.fsp", &small}, {"one.fsp", &one}, {"empty.fsp", &none}});
}

void Profiles(const std::string& folder) {
    MakeFolder(folder);
    const std::string config = folder + "/config.ini";
    const std::string other = folder + "/servers.ini";
    remove(config.c_str());
    remove(other.c_str());
    const char* settings[][3] = {
        {"Option", "IsMicro", "0"},           {"Option", "NetbarGateway", "127.0.0.1"},
        {"Option", "Width", "0x320"},         {"Screen", "Height", "-600"},
        {"Screen", "Title", "\"Varda\""},     {"Sound", "Volume", "  80 "},
    };
    for (const auto& s : settings)
        if (!WritePrivateProfileStringA(s[0], s[1], s[2], config.c_str())) g_ok = false;
    if (!WritePrivateProfileStringA("Server1", "Address", "10.0.0.1:9000", other.c_str()) ||
        !WritePrivateProfileStringA("Server2", "Name", "\xB2\xE2\xCA\xD4", other.c_str()))
        g_ok = false;
}

void Launch(const std::string& folder) {
    // The command line, a zero byte, then the answers of the proxy or the gateway: a byte
    // (0 a failure), then a value (u32) or a block (its length byte, its bytes, and a byte
    // below 200 for "the length is the real one").
    auto value = [](uint32_t v) {
        std::string s(1, '\x01');
        s.append(reinterpret_cast<const char*>(&v), 4);
        return s;
    };
    auto block = [](const std::string& bytes) { return std::string(1, '\x01') + char(bytes.size()) + bytes + '\0'; };
    const std::string answers = std::string(1, '\x01') + value(12345) + value(16) + block("\x10") +
                                block(std::string(16, 'S')) + block("netbar") + block("hello");
    const std::string gateway = std::string(1, '\0') + char(6) + "netbar" + '\0';
    Save(folder, "launcher.bin", std::string("Game.exe -h VardaLaunchToken18") + '\0' + gateway);
    Save(folder, "platform.bin", std::string("Game.exe -q 12345") + '\0' + answers);
    Save(folder, "autologin.bin", std::string("Game.exe /Q ZellAutoLogin") + '\0' + '\x01');
    Save(folder, "refused.bin", "Game.exe -x -q");
}

void Archives(const std::string& folder) {
    // Capacity (u16), the buffer's bytes, then operations: a byte and an i32 each.
    auto op = [](uint8_t kind, int32_t value) {
        std::string s(1, char(kind));
        s.append(reinterpret_cast<const char*>(&value), 4);
        return s;
    };
    std::string head("\x20\x00", 2);
    head += std::string(32, 'a');
    Save(folder, "reads.bin", head + op(0, 4) + op(0, 8) + op(2, -4) + op(0, 40) + op(5, 0));
    Save(folder, "writes.bin", head + op(1, 16) + op(3, 0) + op(0, 16) + op(1, 32) + op(2, 1 << 30));
    Save(folder, "seeks.bin", head + op(3, 32) + op(0, 1) + op(3, -1) + op(4, 3) + op(2, -33));
}

void FrameSorts(const std::string& folder) {
    const std::vector<framesort::FrameSortType> types = {framesort::MakeType(23, 8, 8, 12, 4),
                                                         framesort::MakeType(2, 1, 3, 5, 2)};
    const struct {
        const char* name;
        framesort::Form form;
    } files[] = {{"current.Dat", framesort::kCurrentForm}, {"old.Dat", framesort::kOldForm}};
    for (const auto& f : files) {
        std::string bytes, error;
        if (!framesort::Build(types, f.form, &bytes, &error)) {
            fprintf(stderr, "fuzzseeds: %s: %s\n", f.name, error.c_str());
            g_ok = false;
            continue;
        }
        Save(folder, f.name, bytes);
    }
}

void Masks(const std::string& folder) {
    // A block: origin x, y (signed), width, height, then runs: c < 0x80 takes c + 1 literal
    // bytes, c >= 0x80 repeats one byte c - 127 times.
    Save(folder, "runs.bin", std::string("\x01\x02\x03\x02\x81\x01\x02\x00\x01\x01", 10));
    Save(folder, "literal.bin", std::string("\xFF\x00\x02\x02\x03\x01\x00\x00\x01", 9));
    // An archived record: used, capacity, origin x, y, width, height (16 bits each), then the bytes.
    Save(folder, "record.bin", std::string("\x04\x00\x06\x00\xFF\xFF\x00\x00\x03\x00\x02\x00\x01\x01\x00\x01", 16));
}

// One message of the client world's target: its handler, its length (u16), its payload.
std::string WorldMessage(uint8_t handler, const std::string& payload) {
    std::string m(1, char(handler));
    m += char(payload.size() & 0xFF);
    m += char(payload.size() >> 8);
    return m + payload;
}

std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

void WorldMessages(const std::string& folder) {
    const std::string id7 = U32(7) + U32(0);
    // (5,1) and (5,2): the id, the kind (u16), two bytes, then the body.
    const std::string sync = WorldMessage(1, id7 + std::string("\x02\x00\x00\x00", 4) + "body of seven");
    const std::string syncDuplicate = WorldMessage(2, U32(8) + U32(0) + std::string("\x01\x00\x00\x00", 4) + "one");
    // (5,5): the id, the message (u16), its data.
    const std::string message = WorldMessage(0, id7 + std::string("\x10\x00", 2) + "message data");
    // (5,4): 1, the map, x, y.
    const std::string enter = WorldMessage(3, U32(1) + U32(3) + U32(100) + U32(120));
    const std::string enterFails = WorldMessage(0x83, U32(1) + U32(4) + U32(0) + U32(0));
    // (5,11): 12 bytes, then the text, 140 bytes at least.
    const std::string playTime = WorldMessage(4, std::string(12, '\0') + "played for an hour" + std::string(120, '\0'));
    // The events: the server's base information (40 bytes) and the map change (16 bytes).
    std::string info = "Varda server";
    info.resize(32, '\0');
    const std::string baseInfo = WorldMessage(5, info + U32(12) + U32(1));
    const std::string change = WorldMessage(6, U32(1) + U32(2) + U32(3) + U32(4));
    Save(folder, "things.bin", sync + message + sync + syncDuplicate + syncDuplicate + message);
    Save(folder, "map.bin", enter + enterFails + change);
    Save(folder, "texts.bin", playTime + baseInfo);
}

void ItemRecords(const std::string& folder) {
    // The class id, 0 (a record) or 1 (an archive), then the record's bytes.
    for (const demogen::DemoClassRecord& r : demogen::DemoClassRecords()) {
        for (char how : {'\0', '\1'}) {
            std::string seed(1, char(r.classId));
            seed += how;
            Save(folder, "class-" + std::to_string(r.classId) + (how ? "-archive" : "-record"), seed + r.record);
        }
    }
}

// A 16-bit little-endian length, then the bytes.
std::string LengthPrefixed(const std::string& bytes) {
    std::string out;
    out += char(bytes.size() & 0xFF);
    out += char((bytes.size() >> 8) & 0xFF);
    return out + bytes;
}

template <class Writer>
std::string Built(const Writer& writer) {
    std::string bytes, error;
    if (!writer.Build(&bytes, &error)) {
        fprintf(stderr, "fuzzseeds: %s\n", error.c_str());
        g_ok = false;
    }
    return bytes;
}

void ViewRecords(const std::string& folder) {
    // bmp.rcf and ani.rcf (each after its length), then magic.res: a few of the demo's records,
    // and the same with every anchor, bound and offset at the ends of the int range.
    const demogen::ViewDataDef demo = demogen::DemoViewData();
    demogen::ViewDataDef some = demo;
    if (some.statics.size() > 8) some.statics.resize(8);
    if (some.anis.size() > 8) some.anis.resize(8);
    if (some.magics.size() > 8) some.magics.resize(8);
    demogen::ViewDataDef extreme = some;
    int n = 0;
    for (demogen::StaticObjDef& d : extreme.statics) {
        const int v = n++ % 2 ? INT_MAX : INT_MIN;
        d.anchorX = d.left = d.right = v;
        d.anchorY = d.top = d.bottom = v == INT_MIN ? INT_MAX : INT_MIN;
    }
    for (demogen::AniObjDef& d : extreme.anis) {
        const int v = n++ % 2 ? INT_MAX : INT_MIN;
        d.anchorX = d.anchorY = d.left = d.top = d.right = d.bottom = v;
    }
    for (demogen::KeyedDef& d : extreme.magics) {
        const int v = n++ % 2 ? INT_MAX : INT_MIN;
        const demogen::KeyList wanted = {
            {"Anchor", {v, v}}, {"Offset", {v, INT_MAX}}, {"LoopStartIndex", {INT_MIN}}, {"LoopEndIndex", {v}}};
        for (const auto& key : wanted) {
            bool set = false;
            for (auto& have : d.keys)
                if (have.first == key.first) have.second = key.second, set = true;
            if (!set) d.keys.push_back(key);
        }
    }
    for (const auto& seed : {std::make_pair("demo", &some), std::make_pair("extreme", &extreme)}) {
        const demogen::ViewDataDef& d = *seed.second;
        Save(folder, seed.first, LengthPrefixed(Built(demogen::BmpRcf(d))) + LengthPrefixed(Built(demogen::AniRcf(d))) +
                                     Built(demogen::KeyedScript(d.magics)));
    }
}

void ParticleTables(const std::string& folder) {
    const demogen::ViewDataDef demo = demogen::DemoViewData();
    std::vector<demogen::KeyedDef> extreme = {demogen::KeyedDef{"extreme", 0, {{"ID", {7}}, {"ResID", {1}}}}};
    for (const char* key : {"PartAlpha", "Life", "PerCaiyangNum", "X_Speed_Min", "X_Speed_Max", "Y_Speed_Min",
                            "Y_Speed_Max", "X_Add_Speed", "Y_Add_Speed", "X_CaiYang", "Y_CaiYang", "X_DrawOffset",
                            "Y_DrawOffset", "Alpha_Begin", "Alpha_End"})
        extreme[0].keys.push_back({key, {std::string(key).find("Min") != std::string::npos ? INT_MIN : INT_MAX}});
    Save(folder, "demo.res", Built(demogen::KeyedScript(demo.particles)));
    Save(folder, "extreme.res", Built(demogen::KeyedScript(extreme)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzzseeds <folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    MakeFolder(root);
    Records(root + "/rcf");
    Packs(root + "/fsp");
    Profiles(root + "/ini");
    Launch(root + "/launch");
    Archives(root + "/archive");
    FrameSorts(root + "/framesort");
    Masks(root + "/mask");
    WorldMessages(root + "/world");
    ItemRecords(root + "/item");
    ViewRecords(root + "/viewrec");
    ParticleTables(root + "/particle");
    return g_ok ? 0 : 1;
}
