/*
 * Checks LocalPeerOwner, which takes the game's endpoint, the debugger's endpoint and the texts of
 * two socket tables (IPv4 first, then IPv6) in the kernel's format, and returns the uid on the
 * matching line, or nothing. The cases fix its preference order. An established connection whose
 * local end is the debugger and whose remote end is the game wins over any listener. A listener on
 * the debugger's exact address wins over one on any address. Damaged lines are skipped.
 */
#include "ScriptDebugger/Common/Detail/PeerOwner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Kelvash::Detail {
namespace {

using boost::asio::ip::make_address;
using boost::asio::ip::tcp;

// Each table built below starts with this line, and the parser skips it.
const std::string Heading
    = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// A line as the kernel writes it; addresses in its byte order.
std::string Line(const std::string& local, const std::string& remote, const char* state, int uid)
{
    // The uid lands in the eighth whitespace-separated field, after the queues, timer and
    // retransmit fields. Everything after it is fixed filler.
    return "   0: " + local + " " + remote + " " + state + " 00000000:00000000 00:00000000 00000000  "
        + std::to_string(uid) + "        0 4242 1 0000000000000000 100 0 0 10 0\n";
}

// The game at 127.0.0.1:40000 (9C40), the debugger at 127.0.0.1:51482 (C91A).
const std::string Game4 = "0100007F:9C40";
const std::string Debugger4 = "0100007F:C91A";
// Any-address forms keep the debugger's port. The Nowhere forms are the all-zero remote end that
// listeners show.
const std::string Any4 = "00000000:C91A";
const std::string Nowhere4 = "00000000:0000";
// IPv4-mapped IPv6 forms of the same two endpoints, as they appear in the IPv6 table.
const std::string Game6 = "0000000000000000FFFF00000100007F:9C40";
const std::string Debugger6 = "0000000000000000FFFF00000100007F:C91A";
const std::string Any6 = "00000000000000000000000000000000:C91A";
const std::string Nowhere6 = "00000000000000000000000000000000:0000";

TEST(PeerOwner, FindsTheOwnerInTheSocketTables)
{
    const tcp::endpoint game(make_address("127.0.0.1"), 40000);
    const tcp::endpoint debugger(make_address("127.0.0.1"), 51482);
    struct Case {
        const char* what;
        std::string tcp4;
        std::string tcp6;
        std::optional<uid_t> owner;
    };
    // State 0A is a listening socket and 01 an established one, as in Linux's TCP states.
    // Duplicate any-address listeners (uid 5) do not hide the exact-address listener (uid 8).
    const Case cases[] = {
        { "the accepted end of the connection before the listener",
            Line(Debugger4, Nowhere4, "0A", 5) + Line(Debugger4, Game4, "01", 6), "", 6 },
        { "the same in the IPv6 table, as a mapped address", Line(Any4, Nowhere4, "0A", 5),
            Line(Debugger6, Game6, "01", 7), 7 },
        { "the listener on the address before one on any address",
            Line(Any4, Nowhere4, "0A", 5) + Line(Debugger4, Nowhere4, "0A", 8)
                + Line(Any4, Nowhere4, "0A", 5),
            "", 8 },
        { "a listener on any address, IPv6", "", Line(Any6, Nowhere6, "0A", 9), 9 },
        { "a connection that is not listening is no listener", Line(Debugger4, "0100007F:1234", "01", 5), "",
            std::nullopt },
        { "a listener on another port", Line("0100007F:C91B", Nowhere4, "0A", 5), "", std::nullopt },
        { "the game's own end is not its peer", Line(Game4, Debugger4, "01", 5), "", std::nullopt },
        { "damaged lines are passed over",
            "   0: 0100007G:C91A 00000000:0000 0A 0 0 0 3\n   1: 0100007F 00000000:0000 0A 0 0 0 3\n"
            "   2: 0100007F:C91A 00000000:0000 0A\n   3: 0100007F:XYZ 00000000:0000 0A 0 0 0 3\n"
                + Line(Any4, Nowhere4, "0A", 4),
            "", 4 },
        { "no tables", "", "", std::nullopt },
    };
    for (const Case& c : cases) {
        // An empty case stays an empty table rather than a heading with no rows, so "no tables"
        // really passes two empty strings.
        const std::vector<std::string> tables { c.tcp4.empty() ? "" : Heading + c.tcp4,
            c.tcp6.empty() ? "" : Heading + c.tcp6 };
        EXPECT_EQ(LocalPeerOwner(game, debugger, tables), c.owner) << c.what;
    }
}

TEST(PeerOwner, TheHeadingIsNeverAnEntry)
{
    const tcp::endpoint game(make_address("127.0.0.1"), 40000);
    const tcp::endpoint debugger(make_address("127.0.0.1"), 51482);
    // Without the heading, the one valid row sits on the first line, which is treated as the
    // heading and dropped. The result is therefore nullopt.
    EXPECT_EQ(LocalPeerOwner(game, debugger, { Line(Debugger4, Game4, "01", 6) }), std::nullopt);
}

} // namespace
} // namespace Kelvash::Detail
