/*
 * Routes GLib's fatal messages into the engine's panic path, and lets every other message through
 * to GLib's default output. One handler serves messages sent with g_log and one serves those sent
 * with g_log_structured. Each handler tests the level with IsFatal. A fatal message becomes
 * "domain: message" text and goes to PanicErrorFromCallback.
 */
#include "Platforms/wxWidgets/FatalGLibMessages.h"

#include "Common/Core/CallbackPanic.h"

#include <glib.h>

#include <cstring>
#include <string>

namespace Zobrel::wxWidgets {

namespace {

bool IsFatal(GLogLevelFlags level)
{
    // An error, or any level that carries the fatal flag (a warning made fatal), counts as fatal.
    return (level & (G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR)) != 0;
}

[[noreturn]] void EndWithFatalError(const std::string& domain, const std::string& message)
{
    // An empty domain is reported as GLib, so domain "" with message "x" becomes "GLib: x".
    PanicErrorFromCallback(__FILE__, __LINE__, (domain.empty() ? std::string("GLib") : domain) + ": " + message);
}

// Messages sent with g_log (GLib's own among them).
void RouteMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    if (IsFatal(level))
        EndWithFatalError(domain ? domain : "", message ? message : "");
    g_log_default_handler(domain, level, message, nullptr);
}

std::string FieldText(const GLogField& field)
{
    const char* value = static_cast<const char*>(field.value);
    if (!value)
        return {};
    // A negative length marks a NUL-terminated value; otherwise exactly that many bytes are taken.
    return field.length < 0 ? std::string(value) : std::string(value, std::size_t(field.length));
}

// Messages sent with g_log_structured (the toolkit's).
GLogWriterOutput WriteMessage(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    if (IsFatal(level)) {
        std::string domain;
        std::string message;
        // Only the domain and message fields are kept; a field that is absent leaves its text
        // empty.
        for (gsize i = 0; i < count; ++i) {
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
                domain = FieldText(fields[i]);
            else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
                message = FieldText(fields[i]);
        }
        EndWithFatalError(domain, message);
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

} // namespace

void FatalGLibMessages::Install()
{
    g_log_set_default_handler(&RouteMessage, nullptr);
    g_log_set_writer_func(&WriteMessage, nullptr, nullptr);
}

} // namespace Zobrel::wxWidgets
