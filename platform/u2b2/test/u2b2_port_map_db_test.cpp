// The port-map database's stored maps and the register port keys.
#include "platform/u2b2/u2b2_port_map_db.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

U2B2_LOGICAL_PORT port_of(std::uint32_t atom, std::uint16_t offset) {
    U2B2_LOGICAL_PORT port;
    port.m_atom_id = atom;
    port.m_port_id = KSYM::use(KSYM::use_namespace("DB_INPUT_PORT_TYPE"), "DB_DATA_A");
    port.m_port_offset = offset;
    return port;
}

std::vector<std::uint64_t> values(const U2B2_PORT_MAP_RANGE& range) {
    std::vector<std::uint64_t> out;
    for (const U2B2_PORT_MAP_CONTAINER& c : range) {
        for (const auto v : c) out.push_back(U2B2_PORT_MAP_CONTAINER::storage_to_value(v));
    }
    return out;
}

}  // namespace

TEST(U2b2PortMapDb, StoredMapsAnswerPerPortAndTypeFromConcurrentCallers) {
    U2B2_PORT_MAP_DB db;
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([&db, t] {
            for (int k = 0; k < PER_THREAD; ++k) {
                db.map(port_of(static_cast<std::uint32_t>(k), 0), t, t % 2);
                db.register_map(static_cast<std::uint32_t>(k), KSYM(), t, k);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(values(db.get(port_of(7, 0), 0)).size(), 2u);
    EXPECT_EQ(values(db.get(port_of(7, 0), 1)).size(), 2u);
    EXPECT_TRUE(db.get(port_of(7, 1), 0).empty()) << "another offset is another port";
    EXPECT_EQ(db.get_register_maps().size(), static_cast<std::size_t>(THREADS * PER_THREAD));

    U2B2_PORT_MAP_DB ordered;
    ordered.map(port_of(1, 0), -5, 0);
    ordered.map(port_of(1, 0), 9, 0);
    EXPECT_EQ(values(ordered.get(port_of(1, 0), 0)), (std::vector<std::uint64_t>{static_cast<std::uint64_t>(-5), 9}));
    EXPECT_FALSE(ordered.is_unmapped(port_of(2, 0)));
    ordered.unmap(port_of(2, 0));
    EXPECT_TRUE(ordered.is_unmapped(port_of(2, 0)));
    ordered.register_map(3, KSYM::use(KSYM::use_namespace("REG_CLK_DATA"), "r"), 11, 12);
    ordered.unregister_map(4, 21, 22);
    const auto maps = ordered.get_register_maps();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].m_clock_handle, 11);
    EXPECT_EQ(maps[0].m_data_handle, 12);
    EXPECT_FALSE(maps[0].m_unregister);
    EXPECT_TRUE(maps[1].m_unregister && maps[1].m_name.is_null());
}

TEST(U2b2PortMapDb, RegisterKeysAreRegisterSymbolsWithTheirFlag) {
    const U2B2_LOGICAL_PORT reg = U2B2_LOGICAL_PORT_FACTORY::create_register_port(5, "q_reg", 0);
    const U2B2_LOGICAL_PORT unreg = U2B2_LOGICAL_PORT_FACTORY::create_unregister_port(5, "", 0);
    EXPECT_TRUE(reg.m_is_register && !reg.m_is_unregister);
    EXPECT_TRUE(unreg.m_is_unregister && !unreg.m_is_register);
    EXPECT_EQ(reg.m_port_id.get_full_name(), "REGISTER::q_reg");
    EXPECT_TRUE(unreg.m_port_id.is_null());
    EXPECT_EQ(reg.m_atom_id, 5u);
    EXPECT_FALSE(reg == unreg);
    EXPECT_FALSE(reg == U2B2_LOGICAL_PORT_FACTORY::create_register_port(5, "other", 0));
}

// Many ports (the tables grow many times) mapped one, two or three times,
// singly and in batches, with ports that differ only in a flag: each keeps
// its own maps per type, in the order they were made.
TEST(U2b2PortMapDb, EachPortKeepsItsMapsInOrderAcrossGrowth) {
    U2B2_PORT_MAP_DB db;
    constexpr std::uint32_t ATOMS = 5000;
    const auto with_flags = [](U2B2_LOGICAL_PORT port, bool reg, bool unreg) {
        port.m_is_register = reg;
        port.m_is_unregister = unreg;
        return port;
    };
    for (std::uint32_t a = 0; a < ATOMS; ++a) {
        const auto h = static_cast<std::int64_t>(a) * 10;
        db.map(port_of(a, 0), h, 0);
        if (a % 2 == 0) {
            const std::int64_t batch[] = {h + 1, h + 2};
            db.map(port_of(a, 0), batch, 2, 1);
            db.map(port_of(a, 0), h + 3, 0);
        }
        if (a % 3 == 0) {
            const std::int64_t batch[] = {h + 4, h + 5};
            db.map(with_flags(port_of(a, 0), true, false), batch, 2, 0);
            db.map(with_flags(port_of(a, 0), false, true), h + 6, 0);
        }
    }
    const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
    for (std::uint32_t a = 0; a < ATOMS; ++a) {
        SCOPED_TRACE(a);
        const auto h = static_cast<std::int64_t>(a) * 10;
        const std::vector<std::uint64_t> type0 =
            a % 2 == 0 ? std::vector<std::uint64_t>{u(h), u(h + 3)} : std::vector<std::uint64_t>{u(h)};
        EXPECT_EQ(values(db.get(port_of(a, 0), 0)), type0);
        EXPECT_EQ(values(db.get(port_of(a, 0), 1)),
                  a % 2 == 0 ? (std::vector<std::uint64_t>{u(h + 1), u(h + 2)}) : std::vector<std::uint64_t>{});
        EXPECT_EQ(values(db.get(with_flags(port_of(a, 0), true, false), 0)),
                  a % 3 == 0 ? (std::vector<std::uint64_t>{u(h + 4), u(h + 5)}) : std::vector<std::uint64_t>{});
        EXPECT_EQ(values(db.get(with_flags(port_of(a, 0), false, true), 0)),
                  a % 3 == 0 ? std::vector<std::uint64_t>{u(h + 6)} : std::vector<std::uint64_t>{});
        EXPECT_TRUE(db.get(port_of(a, 1), 0).empty());
    }
}

// A batch of maps, its ports spread over the shards and repeated out of
// turn, then runs of one atom's ports (a port repeated within its run, the
// atom coming back after others were added), stores what the same maps made
// one by one store.
TEST(U2b2PortMapDb, ABatchStoresWhatSingleMapsStore) {
    std::vector<U2B2_PORT_MAP_DB::MAP_ENTRY> batch;
    for (std::int64_t i = 0; i < 3000; ++i)
        batch.emplace_back(port_of(static_cast<std::uint32_t>((i * 7) % 1000), static_cast<std::uint16_t>(i % 2)), i);
    for (std::int64_t i = 0; i < 4000; ++i) {
        const auto atom = static_cast<std::uint32_t>(1000 + (i / 4) % 500);
        batch.emplace_back(port_of(atom, static_cast<std::uint16_t>(i % 4 == 3 ? 0 : i % 4)), 3000 + i);
    }
    U2B2_PORT_MAP_DB batched, single;
    batched.map(batch, 1);
    batched.map(std::vector<U2B2_PORT_MAP_DB::MAP_ENTRY>{}, 1);
    for (const U2B2_PORT_MAP_DB::MAP_ENTRY& e : batch) single.map(e.m_port, e.m_handle, 1);
    for (std::uint32_t a = 0; a < 1500; ++a) {
        for (std::uint16_t offset = 0; offset < 3; ++offset) {
            SCOPED_TRACE(std::to_string(a) + "/" + std::to_string(offset));
            const std::vector<std::uint64_t> expected = values(single.get(port_of(a, offset), 1));
            EXPECT_EQ(values(batched.get(port_of(a, offset), 1)), expected);
            EXPECT_TRUE(batched.get(port_of(a, offset), 0).empty());
        }
    }
}

// Batches from concurrent callers over the same atoms, each batch spread
// over many shards: every map is stored once, and each caller's maps of a
// port keep the order it made them in.
TEST(U2b2PortMapDb, ConcurrentBatchesStoreEveryMapInEachCallersOrder) {
    constexpr int THREADS = 4, BATCHES = 30;
    constexpr std::uint32_t ATOMS = 4000;
    U2B2_PORT_MAP_DB db;
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([&db, t] {
            for (int b = 0; b < BATCHES; ++b) {
                std::vector<U2B2_PORT_MAP_DB::MAP_ENTRY> batch;
                for (std::uint32_t a = 0; a < ATOMS; ++a) batch.emplace_back(port_of(a, 0), std::int64_t{t} * 1000 + b);
                db.map(batch, 1);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    for (std::uint32_t a = 0; a < ATOMS; a += 37) {
        SCOPED_TRACE(a);
        const std::vector<std::uint64_t> stored = values(db.get(port_of(a, 0), 1));
        ASSERT_EQ(stored.size(), static_cast<std::size_t>(THREADS * BATCHES));
        std::vector<int> next(THREADS, 0);
        for (const std::uint64_t v : stored) {
            const auto t = static_cast<int>(v / 1000);
            ASSERT_LT(t, THREADS);
            EXPECT_EQ(static_cast<int>(v % 1000), next[static_cast<std::size_t>(t)]++);
        }
    }
}
