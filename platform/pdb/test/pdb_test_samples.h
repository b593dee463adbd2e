// Sample persisted classes for the persistence tests, and their stream round
// trips (platform/pdb/test/pdb_round_trip.h).
//
// - NODE / CHAIN: plain records; a chain of nodes linked by shared references
//   (CHAIN owns the nodes and frees them without recursion).
// - SHAPE (abstract) with CIRCLE, SQUARE (same class id as CIRCLE) and
//   LABELLED_CIRCLE, whose SHAPE part is not at the start of the object.
// - SCENE: every transfer kind, collections, owned containers, an array, a
//   C string, a project-database model and a reference back to itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/pdb/kdb_model.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace PDB_SAMPLES {

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;

struct NODE : PDB_OBJECT {
    std::int32_t m_value = 0;
    NODE* m_next = nullptr;

    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_value);
        PDB_XFR_MEMBER(segment, m_next);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<NODE> s_thunk;
};
inline const PDB_CLASS_THUNK<NODE> NODE::s_thunk(&NODE::s_thunk, 0x0DE0DE01u, false, false, typeid(NODE), sizeof(NODE),
                                                 "PDB_TEST", "pdb/test/pdb_test_samples", __LINE__);

// Owns the nodes reached from its head.
struct CHAIN : PDB_OBJECT {
    NODE* m_head = nullptr;
    std::uint64_t m_length = 0;

    CHAIN() = default;
    CHAIN(const CHAIN&) = delete;
    CHAIN& operator=(const CHAIN&) = delete;
    ~CHAIN() {
        while (m_head != nullptr) {
            NODE* next = m_head->m_next;
            delete m_head;
            m_head = next;
        }
    }
    // A chain of `length` nodes valued 0, 1, ...
    static CHAIN* make(std::size_t length) {
        auto* chain = new CHAIN;
        NODE** link = &chain->m_head;
        for (std::size_t i = 0; i < length; ++i) {
            *link = new NODE;
            (*link)->m_value = static_cast<std::int32_t>(i);
            link = &(*link)->m_next;
        }
        chain->m_length = length;
        return chain;
    }

    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_length);
        PDB_XFR_MEMBER(segment, m_head);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<CHAIN> s_thunk;
};
inline const PDB_CLASS_THUNK<CHAIN> CHAIN::s_thunk(&CHAIN::s_thunk, 0x0C4A1A01u, false, false, typeid(CHAIN),
                                                   sizeof(CHAIN), "PDB_TEST", "pdb/test/pdb_test_samples", __LINE__);

class SHAPE : public PDB_VIRTUAL_OBJECT {
  public:
    std::int32_t m_id = 0;

    virtual const char* kind() const = 0;
    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_id);
        segment.end_object();
    }
    static const PDB_ABSTRACT_CLASS_THUNK<SHAPE> s_thunk;
};
inline const PDB_ABSTRACT_CLASS_THUNK<SHAPE> SHAPE::s_thunk(&SHAPE::s_thunk, 0x3C71AAA7u, false, true, typeid(SHAPE),
                                                            sizeof(SHAPE), "PDB_TEST", "pdb/test/pdb_test_samples",
                                                            __LINE__);

class CIRCLE : public SHAPE {
  public:
    double m_radius = 0;

    const char* kind() const override { return "circle"; }
    void serialize(PDB_SEGMENT& segment) override { *this << segment; }
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return &s_thunk; }
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("SHAPE", __LINE__);
        SHAPE::operator<<(segment);
        PDB_XFR_MEMBER(segment, m_radius);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<CIRCLE> s_thunk;
};
inline const PDB_CLASS_THUNK<CIRCLE> CIRCLE::s_thunk(&SHAPE::s_thunk, 0x5A5A0001u, false, true, typeid(CIRCLE),
                                                     sizeof(CIRCLE), "PDB_TEST", "pdb/test/pdb_test_samples", __LINE__);

// Same class id as CIRCLE: ids are format tags, not keys.
class SQUARE : public SHAPE {
  public:
    float m_side = 0;

    const char* kind() const override { return "square"; }
    void serialize(PDB_SEGMENT& segment) override { *this << segment; }
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return &s_thunk; }
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("SHAPE", __LINE__);
        SHAPE::operator<<(segment);
        PDB_XFR_MEMBER(segment, m_side);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<SQUARE> s_thunk;
};
inline const PDB_CLASS_THUNK<SQUARE> SQUARE::s_thunk(&SHAPE::s_thunk, 0x5A5A0001u, false, true, typeid(SQUARE),
                                                     sizeof(SQUARE), "PDB_TEST", "pdb/test/pdb_test_samples", __LINE__);

// A polymorphic base that is not persisted, first: the CIRCLE part of a
// LABELLED_CIRCLE is not at the object's start.
struct NOTE {
    virtual ~NOTE() = default;
    std::string m_note = "not stored";
};

class LABELLED_CIRCLE : public NOTE, public CIRCLE {
  public:
    std::string m_label;

    const char* kind() const override { return "labelled circle"; }
    void serialize(PDB_SEGMENT& segment) override { *this << segment; }
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return &s_thunk; }
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("CIRCLE", __LINE__);
        CIRCLE::operator<<(segment);
        PDB_XFR_MEMBER(segment, m_label);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<LABELLED_CIRCLE> s_thunk;
};
inline const PDB_CLASS_THUNK<LABELLED_CIRCLE> LABELLED_CIRCLE::s_thunk(&CIRCLE::s_thunk, 0x5A5A0002u, false, true,
                                                                       typeid(LABELLED_CIRCLE), sizeof(LABELLED_CIRCLE),
                                                                       "PDB_TEST", "pdb/test/pdb_test_samples",
                                                                       __LINE__);

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const POINT&) const = default;
    void operator<<(PDB_BASE_SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, x);
        PDB_XFR_MEMBER(segment, y);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<POINT> s_thunk;
};
inline const PDB_CLASS_THUNK<POINT> POINT::s_thunk(&POINT::s_thunk, 0x90141701u, false, false, typeid(POINT),
                                                   sizeof(POINT), "PDB_TEST", "pdb/test/pdb_test_samples", __LINE__);

enum class COLOUR : std::uint16_t { RED = 1, GREEN = 2, BLUE = 3 };

using WEIGHTS = std::vector<unsigned>;
using TAGS = std::vector<std::pair<unsigned, std::string>>;
using WEIGHTS_THUNK = PDB_STL_CLASS_THUNK<WEIGHTS, SEGMENT>;
using TAGS_THUNK = PDB_STL_CLASS_THUNK<TAGS, SEGMENT>;

class SCENE : public PDB_OBJECT {
  public:
    std::vector<SHAPE*> m_shapes;                             // owned
    std::list<SHAPE*> m_favourites;                           // shared with m_shapes
    WEIGHTS* m_weights = nullptr;                             // owned container
    TAGS* m_tags = new TAGS{{7, "made by the constructor"}};  // owned; a read replaces it
    std::map<unsigned, std::string> m_names;
    std::unordered_map<std::string, std::string> m_aliases;
    std::vector<std::vector<std::string>> m_rows;
    std::vector<std::uint8_t> m_bytes;
    std::vector<POINT> m_outline;
    std::uint32_t m_corner_count = 0;
    POINT* m_corners = nullptr;  // owned array (new[])
    char* m_title = nullptr;     // owned (new[])
    std::string m_caption;
    std::int64_t m_big = 0;
    std::int16_t m_small = 0;
    std::int8_t m_tiny = 0;
    float m_ratio = 0;
    double m_scale = 0;
    bool m_visible = false;
    COLOUR m_colour = COLOUR::RED;
    unsigned m_flag : 1 = 0;
    int m_signed_field : 5 = 0;
    unsigned m_wide_field : 29 = 0;
    std::uint8_t m_raw[6] = {};
    KDB_MODEL* m_model = nullptr;  // owned, a polymorphic platform class
    SCENE* m_self = nullptr;       // a cycle back to the root

    SCENE() = default;
    SCENE(const SCENE&) = delete;
    SCENE& operator=(const SCENE&) = delete;
    ~SCENE() {
        for (SHAPE* shape : m_shapes) delete shape;
        delete m_weights;
        delete m_tags;
        delete[] m_corners;
        delete[] m_title;
        delete m_model;
    }

    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_shapes);
        PDB_XFR_MEMBER(segment, m_favourites);
        segment.set_member("m_weights", __LINE__);
        segment.xfr_owned_ptr(m_weights, WEIGHTS_THUNK::s_thunk);
        segment.set_member("m_tags", __LINE__);
        segment.xfr_owned_ptr(m_tags, TAGS_THUNK::s_thunk);
        PDB_XFR_MEMBER(segment, m_names);
        PDB_XFR_MEMBER(segment, m_aliases);
        PDB_XFR_MEMBER(segment, m_rows);
        PDB_XFR_MEMBER(segment, m_bytes);
        PDB_XFR_MEMBER(segment, m_outline);
        segment.set_member("m_corners", __LINE__);
        segment.xfr_enum32(&m_corner_count);
        segment.xfr_array(m_corners, m_corner_count, POINT::s_thunk);
        segment.set_member("m_title", __LINE__);
        segment.xfr_cstring(m_title);
        PDB_XFR_MEMBER(segment, m_caption);
        PDB_XFR_MEMBER(segment, m_big);
        PDB_XFR_MEMBER(segment, m_small);
        PDB_XFR_MEMBER(segment, m_tiny);
        PDB_XFR_MEMBER(segment, m_ratio);
        PDB_XFR_MEMBER(segment, m_scale);
        segment.set_member("m_visible", __LINE__);
        m_visible = segment.xfr_bool_value(m_visible);
        PDB_XFR_MEMBER(segment, m_colour);
        segment.set_member("m_flag", __LINE__);
        m_flag = segment.xfr_bitfield(m_flag, 1);
        segment.set_member("m_signed_field", __LINE__);
        m_signed_field = static_cast<int>(segment.xfr_bitfield(static_cast<unsigned>(m_signed_field), 5));
        segment.set_member("m_wide_field", __LINE__);
        m_wide_field = segment.xfr_bitfield(m_wide_field, 29);
        segment.set_member("m_raw", __LINE__);
        segment.xfr_bytes(m_raw, sizeof m_raw);
        segment.set_member("m_model", __LINE__);
        segment.xfr_owned_ptr(m_model, KDB_MODEL::s_thunk);
        PDB_XFR_MEMBER(segment, m_self);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<SCENE> s_thunk;
};
inline const PDB_CLASS_THUNK<SCENE> SCENE::s_thunk(&SCENE::s_thunk, 0x5CE4E001u, false, false, typeid(SCENE),
                                                   sizeof(SCENE), "PDB_TEST", "pdb/test/pdb_test_samples", __LINE__);

// A scene that uses every member.
inline SCENE* make_scene() {
    auto* scene = new SCENE;
    auto* circle = new CIRCLE;
    circle->m_id = 1;
    circle->m_radius = 2.5;
    auto* square = new SQUARE;
    square->m_id = 2;
    square->m_side = 4.0f;
    auto* labelled = new LABELLED_CIRCLE;
    labelled->m_id = 3;
    labelled->m_radius = 0.125;
    labelled->m_label = "centre";
    scene->m_shapes = {circle, square, labelled};
    scene->m_favourites = {labelled, circle, labelled, nullptr};
    scene->m_weights = new WEIGHTS{1, 1u << 31, 0xFFFFFFFFu};
    scene->m_tags->assign({{1, "one"}, {2, ""}, {3, "three"}});
    scene->m_names = {{10, "ten"}, {2, "two"}, {300, ""}};
    scene->m_aliases = {{"a", "alpha"}, {"b", "beta"}, {"", "empty key"}};
    scene->m_rows = {{"r0c0", "r0c1"}, {}, {"r2c0"}};
    scene->m_bytes = {0, 1, 0xFE, 0xFF};
    scene->m_outline = {{1, 2}, {-3, 4}};
    scene->m_corner_count = 3;
    scene->m_corners = new POINT[3]{{0, 0}, {10, 0}, {10, -10}};
    scene->m_title = new char[6];
    std::memcpy(scene->m_title, "title", 6);
    scene->m_caption = std::string("with\0nul", 8);
    scene->m_big = -(std::int64_t(1) << 40);
    scene->m_small = -2;
    scene->m_tiny = -3;
    scene->m_ratio = 0.75f;
    scene->m_scale = 1e300;
    scene->m_visible = true;
    scene->m_colour = COLOUR::BLUE;
    scene->m_flag = 1;
    scene->m_signed_field = -1;
    scene->m_wide_field = (1u << 29) - 2;
    const std::uint8_t raw[6] = {9, 8, 7, 6, 5, 4};
    std::memcpy(scene->m_raw, raw, sizeof raw);
    KDB_PATH path;
    path.set_name("scene_model");
    path.set_element(KDB_PATH::SNAPSHOT_ELEMENT, "final");
    scene->m_model = new KDB_MODEL(path, "cdb", "v3");
    scene->m_model->set_read_only(true);
    scene->m_self = scene;
    return scene;
}

// Everything a reader must give back of a scene (pointers as the same
// objects, not the same addresses).
inline void expect_same_scene(const SCENE& a, const SCENE& b) {
    ASSERT_EQ(a.m_shapes.size(), b.m_shapes.size());
    for (std::size_t i = 0; i < a.m_shapes.size(); ++i) {
        EXPECT_STREQ(a.m_shapes[i]->kind(), b.m_shapes[i]->kind());
        EXPECT_EQ(a.m_shapes[i]->m_id, b.m_shapes[i]->m_id);
    }
    const auto* circle = dynamic_cast<const CIRCLE*>(b.m_shapes[0]);
    const auto* square = dynamic_cast<const SQUARE*>(b.m_shapes[1]);
    const auto* labelled = dynamic_cast<const LABELLED_CIRCLE*>(b.m_shapes[2]);
    ASSERT_TRUE(circle != nullptr && square != nullptr && labelled != nullptr);
    EXPECT_EQ(circle->m_radius, 2.5);
    EXPECT_EQ(square->m_side, 4.0f);
    EXPECT_EQ(labelled->m_radius, 0.125);
    EXPECT_EQ(labelled->m_label, "centre");
    EXPECT_EQ(labelled->m_note, "not stored");  // kept from construction
    // Shared references are the one object each.
    const std::vector<SHAPE*> favourites(b.m_favourites.begin(), b.m_favourites.end());
    ASSERT_EQ(favourites.size(), 4u);
    EXPECT_EQ(favourites[0], b.m_shapes[2]);
    EXPECT_EQ(favourites[1], b.m_shapes[0]);
    EXPECT_EQ(favourites[2], b.m_shapes[2]);
    EXPECT_EQ(favourites[3], nullptr);
    ASSERT_NE(b.m_weights, nullptr);
    EXPECT_EQ(*a.m_weights, *b.m_weights);
    if (a.m_tags == nullptr) {
        EXPECT_EQ(b.m_tags, nullptr);
    } else {
        ASSERT_NE(b.m_tags, nullptr);
        EXPECT_EQ(*a.m_tags, *b.m_tags);
    }
    EXPECT_EQ(a.m_names, b.m_names);
    EXPECT_EQ(a.m_aliases, b.m_aliases);
    EXPECT_EQ(a.m_rows, b.m_rows);
    EXPECT_EQ(a.m_bytes, b.m_bytes);
    EXPECT_EQ(a.m_outline, b.m_outline);
    ASSERT_EQ(a.m_corner_count, b.m_corner_count);
    for (std::uint32_t i = 0; i < a.m_corner_count; ++i) EXPECT_EQ(a.m_corners[i], b.m_corners[i]);
    ASSERT_NE(b.m_title, nullptr);
    EXPECT_STREQ(a.m_title, b.m_title);
    EXPECT_EQ(a.m_caption, b.m_caption);
    EXPECT_EQ(a.m_big, b.m_big);
    EXPECT_EQ(a.m_small, b.m_small);
    EXPECT_EQ(a.m_tiny, b.m_tiny);
    EXPECT_EQ(a.m_ratio, b.m_ratio);
    EXPECT_EQ(a.m_scale, b.m_scale);
    EXPECT_EQ(a.m_visible, b.m_visible);
    EXPECT_EQ(a.m_colour, b.m_colour);
    EXPECT_EQ(a.m_flag, b.m_flag);
    EXPECT_EQ(a.m_signed_field, b.m_signed_field);
    EXPECT_EQ(a.m_wide_field, b.m_wide_field);
    EXPECT_EQ(std::memcmp(a.m_raw, b.m_raw, sizeof a.m_raw), 0);
    ASSERT_NE(b.m_model, nullptr);
    EXPECT_EQ(b.m_model->get_path(), a.m_model->get_path());
    EXPECT_EQ(b.m_model->get_type(), "cdb");
    EXPECT_EQ(b.m_model->get_signature(), "v3");
    EXPECT_TRUE(b.m_model->is_read_only());
    EXPECT_EQ(b.m_self, &b);
}

template <class T>
using ROOT_XFR = std::integral_constant<PDB_XFR_PTR_FUNC, &pdb_xfr_ptr_func<SEGMENT, T>>;

// The stream of the graph reached from `root`, and the root read back from
// one (null never: a failure throws).
template <class T>
std::vector<std::uint8_t> write_stream(T* root, bool transfer_kinds) {
    return pdb_write_root<SEGMENT>(root, transfer_kinds, "sample");
}
template <class T>
T* read_stream(const std::vector<std::uint8_t>& bytes, bool transfer_kinds, MEM_UTILS_CHUNK_ALLOC* chunk = nullptr) {
    return pdb_read_stream<T>(ROOT_XFR<T>::value, bytes, transfer_kinds, "sample", chunk).release();
}

}  // namespace PDB_SAMPLES
