// Locations of routing elements and routing-element atoms.
//
// Model
// -----
// A routing element of the device, or a routing-element atom of the
// persisted routing-element netlist, has a place on the die, given in one of
// the device database's coordinate systems. Each coordinate system is one
// class derived from CDB_RE_LOCATION; all of them answer the same virtual
// interface, so a holder keeps a CDB_RE_LOCATION* and asks it for whatever
// coordinates it has:
//
//   class                              members (declared and stored order)   name
//   CDB_RE_DEDICATED_LOCATION          index                                 "7"
//   CDB_RE_ROW_LOCATION                row, index                            "R4_7"
//   CDB_RE_COLUMN_LOCATION             column, index                         "C4_7"
//   CDB_RE_LAB_LOCATION                row, column, index, lab               "R1_C2_3"
//   CDB_RE_GOLROW_LOCATION             gol_row, index                        "GR1_2"
//   CDB_RE_GOLCOL_LOCATION             gol_col, index                        "GC1_2"
//   CDB_RE_GOL_LABCOL_LOCATION         gol_col, column, index                "GC1_C2_3"
//   CDB_RE_GOL_LOCATION                gol_row, gol_col, index               "GR1_GC2_3"
//   CDB_RE_GOLLAB_LOCATION             gol_row, gol_col, column, index, lab  "GR1_GC2_C3_4"
//   CDB_RE_SEG_GOLROW_LOCATION         segment, gol_row, index               "SG1_GR2_3"
//   CDB_RE_SEG_GOL_LABCOL_LOCATION     segment, gol_col, column, index       "SG1_GC2_C3_4"
//   CDB_RE_DEV_LOCATION                global_id (unsigned)                  "GLOBAL_ID_12"
//   CDB_RE_ZM_CONNECT_LOCATION         row, column, index                    "X<col>Y<row>S<index>"
//   CDB_RE_PHYSICAL_LOCATION           physical x, y                         "X3_Y4"
//   CDB_RE_PHYSICAL_PORT_LOCATION      port type, offset (16 bits each)      "PORT3_OFF4"
//   CDB_RE_PHYSICAL_PATH_LOCATION      start, segments, ic id                "X0_Y0 -> X5_Y0 (1)"
//
// Every getter a class does not hold answers the base value (-1; all ones
// for get_global_id; 0 for get_port_offset) and every setter it does not
// hold does nothing. A default-constructed location has every member -1.
//
//     CDB_RE_LAB_LOCATION lab(1, 2, 3, 4);             // row, column, index, lab
//     const std::string& name = lab.get_location_name();   // "R1_C2_3"
//     CDB_RE_LOCATION* copy = lab.clone(nullptr);      // the caller deletes it
//     CDB_RE_ROW_LOCATION row(1, 3);
//     const CDB_RE_LOCATION& left = row;
//     bool same = left == *copy;                       // true: row and index agree
//
// Equality is decided by the left-hand object's class: it compares the
// values both objects answer for the getters that class holds, so an object
// of another class that answers the same values is equal. The path location
// compares by pointer only (its reference form is object identity). Compare
// through CDB_RE_LOCATION references or pointers: with two different derived
// static types C++20 also considers the reversed operator (the right-hand
// class's), which makes the call ambiguous or picks the wrong side.
//
// A name (get_location_name, the segment's get_name) is one text per class,
// rebuilt on every call: the reference stays valid until the next call of the
// same class's name operation, so concurrent callers must be serialised.
//
// Beside the location classes: CDB_RE_PHYSICAL_PATH_SEGMENT (one straight
// metal segment of a path packed into 32 bits), CDB_RE_PHYSICAL_PATH_PROXY (the
// caller's form of a path), CDB_RE_LOCATION_DATA (a value naming a location by
// a location object, a global id, a physical point or a port) and
// CDB_RE_BITFIELD (the configuration bit settings of a routing-element node,
// owning its array).
//
// Every location class, the path segment and the bitfield is persisted
// through its entry s_thunk (registered in db/cdb_re/db_cdb_re__pdb.cpp); the
// stored form is the member operator<< on the segment, both directions.
// Failed checks are internal errors of the module "CDB_RE".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

class MEM_SEGMENT;
class DB_BIT_SETTING;
class DB_BIT_SETTING_ARRAY_SHELL;

class CDB_RE_DEV_LOCATION;
class CDB_RE_PHYSICAL_LOCATION;
class CDB_RE_PHYSICAL_PORT_LOCATION;
class CDB_RE_PHYSICAL_PATH_LOCATION;

using CDB_RE_LOC_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

// ---------------------------------------------------------------- base

class CDB_RE_LOCATION : public PDB_VIRTUAL_OBJECT {
  public:
    CDB_RE_LOCATION() = default;
    ~CDB_RE_LOCATION() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override;

    // Copies the members this class holds from the other's getters.
    virtual void assign(const CDB_RE_LOCATION& other);
    // A copy of the same class on the heap; the caller deletes it. The
    // memory segment is not consulted.
    virtual CDB_RE_LOCATION* clone(MEM_SEGMENT* segment) const;

    virtual void set_segment(int segment);
    virtual void set_gol_row(int gol_row);
    virtual void set_gol_col(int gol_col);
    virtual void set_row(int row);
    virtual void set_col(int col);
    virtual void set_lab(int lab);
    virtual void set_index(int index);
    virtual void set_global_id(unsigned int global_id);
    virtual void set_physical_x(int x);
    virtual void set_physical_y(int y);
    virtual void set_port_type(int port_type);
    virtual void set_port_offset(int port_offset);

    virtual int get_segment() const;
    virtual int get_gol_row() const;
    virtual int get_gol_col() const;
    virtual int get_row() const;
    virtual int get_col() const;
    virtual int get_lab() const;
    virtual int get_index() const;
    virtual unsigned int get_global_id() const;
    virtual int get_physical_x() const;
    virtual int get_physical_y() const;
    virtual int get_port_type() const;
    virtual int get_port_offset() const;

    virtual bool operator==(const CDB_RE_LOCATION& other) const;
    // `other` must not be null.
    virtual bool operator==(const CDB_RE_LOCATION* other) const;

    virtual const std::string& get_location_name() const;

    virtual CDB_RE_DEV_LOCATION* cast_to_dev_location();
    virtual const CDB_RE_DEV_LOCATION* cast_to_dev_location() const;
    virtual CDB_RE_PHYSICAL_LOCATION* cast_to_physical_location();
    virtual const CDB_RE_PHYSICAL_LOCATION* cast_to_physical_location() const;
    virtual CDB_RE_PHYSICAL_PORT_LOCATION* cast_to_physical_port_location();
    virtual const CDB_RE_PHYSICAL_PORT_LOCATION* cast_to_physical_port_location() const;
    virtual CDB_RE_PHYSICAL_PATH_LOCATION* cast_to_physical_path_location();
    virtual const CDB_RE_PHYSICAL_PATH_LOCATION* cast_to_physical_path_location() const;

    // The base part stores nothing.
    void operator<<(CDB_RE_LOC_SEGMENT& segment);
    static const PDB_CLASS_THUNK<CDB_RE_LOCATION> s_thunk;

  protected:
    CDB_RE_LOCATION(const CDB_RE_LOCATION&) = default;
    CDB_RE_LOCATION& operator=(const CDB_RE_LOCATION&) = default;
};

// The persistence operations every location class declares.
#define CDB_RE_LOCATION_PDB_DECLS(CLASS)                           \
    void serialize(PDB_SEGMENT& segment) override;                 \
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override; \
    const void* pdb_this_ptr() const override;                     \
    void operator<<(CDB_RE_LOC_SEGMENT& segment);                  \
    static const PDB_CLASS_THUNK<CLASS> s_thunk

// The operations every coordinate class overrides.
#define CDB_RE_LOCATION_COMMON_DECLS(CLASS)                       \
    CDB_RE_LOCATION_PDB_DECLS(CLASS);                             \
    using CDB_RE_LOCATION::assign;                                \
    void assign(const CDB_RE_LOCATION& other) override;           \
    CDB_RE_LOCATION* clone(MEM_SEGMENT* segment) const override;  \
    using CDB_RE_LOCATION::operator==;                            \
    bool operator==(const CDB_RE_LOCATION& other) const override; \
    const std::string& get_location_name() const override

// ---------------------------------------------------------------- coordinate classes

class CDB_RE_DEDICATED_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_DEDICATED_LOCATION() = default;
    explicit CDB_RE_DEDICATED_LOCATION(int index) : m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_DEDICATED_LOCATION);

    void set_index(int index) override { m_index = index; }
    int get_index() const override { return m_index; }

  private:
    int m_index = -1;
};

class CDB_RE_ROW_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_ROW_LOCATION() = default;
    CDB_RE_ROW_LOCATION(int row, int index) : m_row(row), m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_ROW_LOCATION);

    void set_row(int row) override { m_row = row; }
    void set_index(int index) override { m_index = index; }
    int get_row() const override { return m_row; }
    int get_index() const override { return m_index; }

  private:
    int m_row = -1;
    int m_index = -1;
};

class CDB_RE_COLUMN_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_COLUMN_LOCATION() = default;
    CDB_RE_COLUMN_LOCATION(int column, int index) : m_column(column), m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_COLUMN_LOCATION);

    void set_col(int col) override { m_column = col; }
    void set_index(int index) override { m_index = index; }
    int get_col() const override { return m_column; }
    int get_index() const override { return m_index; }

  private:
    int m_column = -1;
    int m_index = -1;
};

class CDB_RE_LAB_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_LAB_LOCATION() = default;
    CDB_RE_LAB_LOCATION(int row, int column, int index, int lab)
        : m_row(row), m_column(column), m_index(index), m_lab(lab) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_LAB_LOCATION);

    void set_row(int row) override { m_row = row; }
    void set_col(int col) override { m_column = col; }
    void set_lab(int lab) override { m_lab = lab; }
    void set_index(int index) override { m_index = index; }
    int get_row() const override { return m_row; }
    int get_col() const override { return m_column; }
    int get_lab() const override { return m_lab; }
    int get_index() const override { return m_index; }

  private:
    int m_row = -1;
    int m_column = -1;
    int m_index = -1;
    int m_lab = -1;
};

class CDB_RE_GOLROW_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_GOLROW_LOCATION() = default;
    CDB_RE_GOLROW_LOCATION(int gol_row, int index) : m_gol_row(gol_row), m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_GOLROW_LOCATION);

    void set_gol_row(int gol_row) override { m_gol_row = gol_row; }
    void set_index(int index) override { m_index = index; }
    int get_gol_row() const override { return m_gol_row; }
    int get_index() const override { return m_index; }

  private:
    int m_gol_row = -1;
    int m_index = -1;
};

class CDB_RE_GOLCOL_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_GOLCOL_LOCATION() = default;
    CDB_RE_GOLCOL_LOCATION(int gol_col, int index) : m_gol_col(gol_col), m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_GOLCOL_LOCATION);

    void set_gol_col(int gol_col) override { m_gol_col = gol_col; }
    void set_index(int index) override { m_index = index; }
    int get_gol_col() const override { return m_gol_col; }
    int get_index() const override { return m_index; }

  private:
    int m_gol_col = -1;
    int m_index = -1;
};

class CDB_RE_GOL_LABCOL_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_GOL_LABCOL_LOCATION() = default;
    CDB_RE_GOL_LABCOL_LOCATION(int gol_col, int column, int index)
        : m_gol_col(gol_col), m_column(column), m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_GOL_LABCOL_LOCATION);

    void set_gol_col(int gol_col) override { m_gol_col = gol_col; }
    void set_col(int col) override { m_column = col; }
    void set_index(int index) override { m_index = index; }
    int get_gol_col() const override { return m_gol_col; }
    int get_col() const override { return m_column; }
    int get_index() const override { return m_index; }

  private:
    int m_gol_col = -1;
    int m_column = -1;
    int m_index = -1;
};

class CDB_RE_GOL_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_GOL_LOCATION() = default;
    CDB_RE_GOL_LOCATION(int gol_row, int gol_col, int index) : m_gol_row(gol_row), m_gol_col(gol_col), m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_GOL_LOCATION);

    void set_gol_row(int gol_row) override { m_gol_row = gol_row; }
    void set_gol_col(int gol_col) override { m_gol_col = gol_col; }
    void set_index(int index) override { m_index = index; }
    int get_gol_row() const override { return m_gol_row; }
    int get_gol_col() const override { return m_gol_col; }
    int get_index() const override { return m_index; }

  private:
    int m_gol_row = -1;
    int m_gol_col = -1;
    int m_index = -1;
};

// A LAB addressed by GOL row and column: it has no row of its own, and its
// row reads 0.
class CDB_RE_GOLLAB_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_GOLLAB_LOCATION() = default;
    CDB_RE_GOLLAB_LOCATION(int gol_row, int gol_col, int column, int index, int lab)
        : m_gol_row(gol_row), m_gol_col(gol_col), m_column(column), m_index(index), m_lab(lab) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_GOLLAB_LOCATION);

    void set_gol_row(int gol_row) override { m_gol_row = gol_row; }
    void set_gol_col(int gol_col) override { m_gol_col = gol_col; }
    void set_col(int col) override { m_column = col; }
    void set_lab(int lab) override { m_lab = lab; }
    void set_index(int index) override { m_index = index; }
    void set_row(int) override {}
    int get_gol_row() const override { return m_gol_row; }
    int get_gol_col() const override { return m_gol_col; }
    int get_col() const override { return m_column; }
    int get_lab() const override { return m_lab; }
    int get_index() const override { return m_index; }
    int get_row() const override { return 0; }

  private:
    int m_gol_row = -1;
    int m_gol_col = -1;
    int m_column = -1;
    int m_index = -1;
    int m_lab = -1;
};

class CDB_RE_SEG_GOLROW_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_SEG_GOLROW_LOCATION() = default;
    CDB_RE_SEG_GOLROW_LOCATION(int segment, int gol_row, int index)
        : m_segment(segment), m_gol_row(gol_row), m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_SEG_GOLROW_LOCATION);

    void set_segment(int segment) override { m_segment = segment; }
    void set_gol_row(int gol_row) override { m_gol_row = gol_row; }
    void set_index(int index) override { m_index = index; }
    int get_segment() const override { return m_segment; }
    int get_gol_row() const override { return m_gol_row; }
    int get_index() const override { return m_index; }

  private:
    int m_segment = -1;
    int m_gol_row = -1;
    int m_index = -1;
};

class CDB_RE_SEG_GOL_LABCOL_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_SEG_GOL_LABCOL_LOCATION() = default;
    CDB_RE_SEG_GOL_LABCOL_LOCATION(int segment, int gol_col, int column, int index)
        : m_segment(segment), m_gol_col(gol_col), m_column(column), m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_SEG_GOL_LABCOL_LOCATION);

    void set_segment(int segment) override { m_segment = segment; }
    void set_gol_col(int gol_col) override { m_gol_col = gol_col; }
    void set_col(int col) override { m_column = col; }
    void set_index(int index) override { m_index = index; }
    int get_segment() const override { return m_segment; }
    int get_gol_col() const override { return m_gol_col; }
    int get_col() const override { return m_column; }
    int get_index() const override { return m_index; }

  private:
    int m_segment = -1;
    int m_gol_col = -1;
    int m_column = -1;
    int m_index = -1;
};

// A routing element by its global id.
class CDB_RE_DEV_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_DEV_LOCATION() = default;
    explicit CDB_RE_DEV_LOCATION(unsigned int global_id) : m_global_id(global_id) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_DEV_LOCATION);

    void set_global_id(unsigned int global_id) override { m_global_id = global_id; }
    unsigned int get_global_id() const override { return m_global_id; }

    CDB_RE_DEV_LOCATION* cast_to_dev_location() override { return this; }
    const CDB_RE_DEV_LOCATION* cast_to_dev_location() const override { return this; }

  private:
    std::uint32_t m_global_id = ~std::uint32_t(0);
};

// Named column first: "X<column>Y<row>S<index>".
class CDB_RE_ZM_CONNECT_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_ZM_CONNECT_LOCATION() = default;
    CDB_RE_ZM_CONNECT_LOCATION(int row, int column, int index) : m_row(row), m_column(column), m_index(index) {}
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_ZM_CONNECT_LOCATION);

    void set_row(int row) override { m_row = row; }
    void set_col(int col) override { m_column = col; }
    void set_index(int index) override { m_index = index; }
    int get_row() const override { return m_row; }
    int get_col() const override { return m_column; }
    int get_index() const override { return m_index; }

  private:
    int m_row = -1;
    int m_column = -1;
    int m_index = -1;
};

// A physical x/y point. The generic assign copies nothing; the typed one
// copies x and y.
class CDB_RE_PHYSICAL_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_PHYSICAL_LOCATION() = default;
    CDB_RE_PHYSICAL_LOCATION(int x, int y) : m_phys_x(x), m_phys_y(y) {}
    CDB_RE_LOCATION_PDB_DECLS(CDB_RE_PHYSICAL_LOCATION);

    using CDB_RE_LOCATION::assign;
    CDB_RE_LOCATION* clone(MEM_SEGMENT* segment) const override;

    void set_physical_x(int x) override { m_phys_x = x; }
    void set_physical_y(int y) override { m_phys_y = y; }
    int get_physical_x() const override { return m_phys_x; }
    int get_physical_y() const override { return m_phys_y; }

    using CDB_RE_LOCATION::operator==;
    bool operator==(const CDB_RE_LOCATION& other) const override;
    const std::string& get_location_name() const override;

    CDB_RE_PHYSICAL_LOCATION* cast_to_physical_location() override { return this; }
    const CDB_RE_PHYSICAL_LOCATION* cast_to_physical_location() const override { return this; }

    virtual void assign(const CDB_RE_PHYSICAL_LOCATION& other);

  private:
    int m_phys_x = -1;
    int m_phys_y = -1;
};

// A port on a block: the port type (an input-port type of the device
// database, 0xFFFF for none, read as -1) and an offset, 16 bits each. The
// setters refuse a port type that is no input-port type and an offset above
// 32766.
class CDB_RE_PHYSICAL_PORT_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_PHYSICAL_PORT_LOCATION() = default;
    CDB_RE_PHYSICAL_PORT_LOCATION(int port_type, int port_offset);
    CDB_RE_LOCATION_PDB_DECLS(CDB_RE_PHYSICAL_PORT_LOCATION);

    using CDB_RE_LOCATION::assign;
    CDB_RE_LOCATION* clone(MEM_SEGMENT* segment) const override;

    void set_port_type(int port_type) override;
    void set_port_offset(int port_offset) override;
    int get_port_type() const override;
    int get_port_offset() const override { return m_port_offset; }

    using CDB_RE_LOCATION::operator==;
    bool operator==(const CDB_RE_LOCATION& other) const override;
    const std::string& get_location_name() const override;

    CDB_RE_PHYSICAL_PORT_LOCATION* cast_to_physical_port_location() override { return this; }
    const CDB_RE_PHYSICAL_PORT_LOCATION* cast_to_physical_port_location() const override { return this; }

    virtual void assign(const CDB_RE_PHYSICAL_PORT_LOCATION& other);

  private:
    std::uint16_t m_port_type = 0xFFFF;
    std::int16_t m_port_offset = 0;
};

// ---------------------------------------------------------------- physical paths

// One straight metal segment, packed into one 32-bit word from the least
// significant bit up: the length's magnitude (29 bits), its sign, the layer
// and the direction (1: along x). A default segment is all zero.
class CDB_RE_PHYSICAL_PATH_SEGMENT {
  public:
    enum LAYER : int { HORIZONTAL = 0, VERTICAL = 1 };

    CDB_RE_PHYSICAL_PATH_SEGMENT() : m_segment_delta(0), m_delta_is_negative(0), m_layer(0), m_is_horizontal(0) {}
    // From `start` to `end`, which must not differ in both x and y; the
    // length must be below 2^29.
    CDB_RE_PHYSICAL_PATH_SEGMENT(LAYER layer, const std::pair<int, int>& start, const std::pair<int, int>& end);

    // The point reached from `start`: a horizontal segment moves x by the
    // signed length, any other moves y.
    std::pair<int, int> get_end_position(const std::pair<int, int>& start) const;
    // "(<signed length>, <layer>, <is horizontal>)", one text shared by all segments.
    const std::string& get_name() const;

    unsigned get_segment_delta() const { return m_segment_delta; }
    bool get_delta_is_negative() const { return m_delta_is_negative != 0; }
    LAYER get_layer() const { return static_cast<LAYER>(m_layer); }
    bool get_is_horizontal() const { return m_is_horizontal != 0; }
    // The length with its sign.
    int get_signed_delta() const;

    bool operator==(const CDB_RE_PHYSICAL_PATH_SEGMENT& other) const;

    void operator<<(CDB_RE_LOC_SEGMENT& segment);
    static const PDB_CLASS_THUNK<CDB_RE_PHYSICAL_PATH_SEGMENT> s_thunk;

  private:
    unsigned m_segment_delta : 29;
    unsigned m_delta_is_negative : 1;
    unsigned m_layer : 1;
    unsigned m_is_horizontal : 1;
};

// The caller's form of a path: its segments in order and its start.
struct CDB_RE_PHYSICAL_PATH_PROXY {
    std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT> m_segments;
    std::pair<int, int> m_start_pos{-1, -1};
};

// A metal path: a start and an owned array of segments. It holds none of the
// twelve coordinates; the generic assign is an internal error.
class CDB_RE_PHYSICAL_PATH_LOCATION : public CDB_RE_LOCATION {
  public:
    CDB_RE_PHYSICAL_PATH_LOCATION() = default;
    CDB_RE_PHYSICAL_PATH_LOCATION(const CDB_RE_PHYSICAL_PATH_LOCATION& other);
    explicit CDB_RE_PHYSICAL_PATH_LOCATION(const CDB_RE_PHYSICAL_PATH_PROXY& proxy);
    CDB_RE_PHYSICAL_PATH_LOCATION& operator=(const CDB_RE_PHYSICAL_PATH_LOCATION& other);
    ~CDB_RE_PHYSICAL_PATH_LOCATION() override;
    CDB_RE_LOCATION_COMMON_DECLS(CDB_RE_PHYSICAL_PATH_LOCATION);
    // Equal to a path with the same start and segments; the reference form
    // above is object identity.
    bool operator==(const CDB_RE_LOCATION* other) const override;

    CDB_RE_PHYSICAL_PATH_LOCATION* cast_to_physical_path_location() override { return this; }
    const CDB_RE_PHYSICAL_PATH_LOCATION* cast_to_physical_path_location() const override { return this; }

    // Replaces the segments by `num_segments` default ones (not negative).
    void set_num_segments(int num_segments);
    using CDB_RE_LOCATION::set_segment;
    // Stores a copy at `idx`, in 0 .. count - 1.
    void set_segment(int idx, const CDB_RE_PHYSICAL_PATH_SEGMENT& segment);
    // The segment at `idx`, in 0 .. count - 1.
    const CDB_RE_PHYSICAL_PATH_SEGMENT& get_path_segment(int idx) const;
    int get_num_segments() const { return m_num_segments; }

    const std::pair<int, int>& get_start_position() const { return m_start_pos; }
    void set_start_position(const std::pair<int, int>& start) { m_start_pos = start; }
    std::uint32_t get_ic_id() const { return m_ic_id; }
    void set_ic_id(std::uint32_t ic_id) { m_ic_id = ic_id; }

    // The start moved along every segment in order.
    std::pair<int, int> get_end_position() const;
    // The sum of the segments' magnitudes.
    int get_length() const;

  private:
    std::pair<int, int> m_start_pos{-1, -1};
    int m_num_segments = 0;
    CDB_RE_PHYSICAL_PATH_SEGMENT* m_segment_array = nullptr;
    std::uint32_t m_ic_id = 0;
};

#undef CDB_RE_LOCATION_COMMON_DECLS
#undef CDB_RE_LOCATION_PDB_DECLS

// ---------------------------------------------------------------- location data

// A location named in one of four ways; filled once. The pointed-to location
// is not owned.
class CDB_RE_LOCATION_DATA {
  public:
    enum TYPE : std::int32_t { NONE = 0, PTR_BASED = 1, GID = 2, PHYS = 3, PHYS_PORT = 4 };

    CDB_RE_LOCATION_DATA() = default;
    explicit CDB_RE_LOCATION_DATA(unsigned int gid);
    // PHYS (x, y) or PHYS_PORT (port type, port offset); any other tag is refused.
    CDB_RE_LOCATION_DATA(TYPE type, int first, int second);
    // `loc` must not be null.
    explicit CDB_RE_LOCATION_DATA(CDB_RE_LOCATION* loc);

    // Each requires the tag NONE.
    void set_ptr_based_data(CDB_RE_LOCATION* loc);
    void set_gid_data(unsigned int gid);
    void set_phys_data(int x, int y);
    void set_phys_port_data(int port_type, int port_offset);

    TYPE get_type() const { return m_type; }
    // A new text: "", the location's name, "GID<gid>", "X<x>_Y<y>" or "PORT<type>_OFF<offset>".
    std::string get_location_name() const;

    CDB_RE_LOCATION* get_location() const { return m_location; }
    unsigned int get_gid() const { return m_gid; }
    int get_phys_x() const { return m_first; }
    int get_phys_y() const { return m_second; }
    int get_port_type() const { return m_first; }
    int get_port_offset() const { return m_second; }

  private:
    TYPE m_type = NONE;
    CDB_RE_LOCATION* m_location = nullptr;
    unsigned int m_gid = 0;
    int m_first = 0;
    int m_second = 0;
};

// ---------------------------------------------------------------- bitfield

// The configuration bit settings of a routing-element node. The array is
// created by the first add or set and freed with the bitfield.
class CDB_RE_BITFIELD {
  public:
    CDB_RE_BITFIELD() = default;
    CDB_RE_BITFIELD(const CDB_RE_BITFIELD& other);
    CDB_RE_BITFIELD& operator=(const CDB_RE_BITFIELD& other);
    ~CDB_RE_BITFIELD();

    // The held settings, or one shared empty array when none is held.
    const DB_BIT_SETTING_ARRAY_SHELL& get_bit_setting() const;
    // Creates an empty array with room for one setting when none is held.
    void alloc_bit_setting_if_needed();
    // Appends a copy of each setting, in order.
    void add_bit_setting(const DB_BIT_SETTING_ARRAY_SHELL& settings);
    void add_bit_setting(DB_BIT_SETTING& setting);
    // Makes the held settings a copy of `settings`.
    void set_bit_setting(const DB_BIT_SETTING_ARRAY_SHELL& settings);

    void operator<<(CDB_RE_LOC_SEGMENT& segment);
    static const PDB_CLASS_THUNK<CDB_RE_BITFIELD> s_thunk;

  private:
    DB_BIT_SETTING_ARRAY_SHELL* m_bit_setting = nullptr;
};
