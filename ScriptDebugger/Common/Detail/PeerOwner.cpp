/*
 * Finds the user owning the other end of a local TCP connection by reading the kernel's socket
 * tables as text. Each line after a table's heading is split into local and remote endpoints, a
 * state and a uid. The first entry that mirrors the connection decides the owner. Otherwise a
 * listener on the remote port is used, and one bound to the exact address wins over one bound to
 * any address.
 */
#include "ScriptDebugger/Common/Detail/PeerOwner.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace Kelvash::Detail {

namespace {

using boost::asio::ip::address;
using boost::asio::ip::tcp;

// The kernel's state code for a listening socket, as it appears in the state column.
constexpr int ListenState = 0x0A;

// The kernel writes each 32-bit word of an address as the hexadecimal number
// that its bytes in memory (network order) make on this machine.
bool ParseAddress(const std::string& hex, address& parsed)
{
    // 8 hex digits hold an IPv4 address and 32 hold an IPv6 address; any other length is rejected.
    if (hex.size() != 8 && hex.size() != 32)
        return false;
    std::array<unsigned char, 16> bytes {};
    for (std::size_t word = 0; word < hex.size() / 8; ++word) {
        std::uint32_t value = 0;
        try {
            // Example on a little-endian machine: "0100007F" parses to 0x0100007F, and copying it
            // stores the bytes 7F 00 00 01, which is 127.0.0.1.
            value = static_cast<std::uint32_t>(std::stoul(hex.substr(word * 8, 8), nullptr, 16));
        } catch (const std::exception&) {
            return false;
        }
        std::memcpy(bytes.data() + word * 4, &value, 4);
    }
    if (hex.size() == 8) {
        parsed = boost::asio::ip::make_address_v4(
            std::array<unsigned char, 4> { bytes[0], bytes[1], bytes[2], bytes[3] });
        return true;
    }
    const boost::asio::ip::address_v6 v6(bytes);
    // IPv4-mapped addresses from the tcp6 table are turned into plain IPv4, so they compare equal
    // to IPv4 endpoints in LocalPeerOwner.
    parsed = v6.is_v4_mapped() ? address(boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6))
                               : address(v6);
    return true;
}

// "ADDRESS:PORT" of the socket tables.
bool ParseEndpoint(const std::string& text, tcp::endpoint& endpoint)
{
    const std::size_t colon = text.find(':');
    address parsed;
    if (colon == std::string::npos || !ParseAddress(text.substr(0, colon), parsed))
        return false;
    try {
        // The port is hexadecimal too, e.g. "1F90" is 8080.
        endpoint = tcp::endpoint(
            parsed, static_cast<unsigned short>(std::stoul(text.substr(colon + 1), nullptr, 16)));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

struct SocketEntry {
    tcp::endpoint local;
    tcp::endpoint remote;
    int state = 0;
    uid_t uid = 0;
};

bool ParseEntry(const std::string& line, SocketEntry& entry)
{
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits;
    unsigned long uid = 0;
    // The tokens, in order, are the slot, the local and remote endpoints, the state, the queue
    // pair, the timer pair, the retransmits and the uid. A line that is too short is skipped by
    // the caller.
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid))
        return false;
    try {
        entry.state = static_cast<int>(std::stoul(state, nullptr, 16));
    } catch (const std::exception&) {
        return false;
    }
    entry.uid = static_cast<uid_t>(uid);
    return ParseEndpoint(local, entry.local) && ParseEndpoint(remote, entry.remote);
}

bool IsUnspecified(const address& value)
{
    return value.is_unspecified()
        || (value.is_v6() && value.to_v6().is_v4_mapped()
            && boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, value.to_v6()).is_unspecified());
}

} // namespace

std::optional<uid_t> LocalPeerOwner(
    const tcp::endpoint& local, const tcp::endpoint& remote, const std::vector<std::string>& tables)
{
    std::optional<uid_t> addressListener;
    std::optional<uid_t> anyAddressListener;
    for (const std::string& table : tables) {
        std::istringstream lines(table);
        std::string line;
        std::getline(lines, line); // the heading
        while (std::getline(lines, line)) {
            SocketEntry entry;
            if (!ParseEntry(line, entry))
                continue;
            // The mirrored socket answers at once and overrides any listener seen so far.
            if (entry.local == remote && entry.remote == local)
                return entry.uid;
            if (entry.state != ListenState || entry.local.port() != remote.port())
                continue;
            if (entry.local.address() == remote.address())
                addressListener = entry.uid;
            else if (IsUnspecified(entry.local.address()))
                anyAddressListener = entry.uid;
        }
    }
    // The kernel gives a connection to the listener bound to its address
    // before one bound to any address.
    return addressListener ? addressListener : anyAddressListener;
}

std::optional<uid_t> LocalPeerOwner(const tcp::endpoint& local, const tcp::endpoint& remote)
{
    return LocalPeerOwner(local, remote, ReadSocketTables());
}

std::vector<std::string> ReadSocketTables()
{
    std::vector<std::string> tables;
    // The /proc/self paths give the tables of this process's network namespace.
    for (const char* table : { "/proc/self/net/tcp", "/proc/self/net/tcp6" }) {
        std::ifstream file(table);
        std::ostringstream text;
        text << file.rdbuf();
        tables.push_back(text.str());
    }
    return tables;
}

} // namespace Kelvash::Detail
