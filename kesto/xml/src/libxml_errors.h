#pragma once
// Keeps libxml2's complaints off standard error and remembers the last one.
//
// libxml2 reports through a structured-error callback that lives in its
// per-thread state, so a capture installed on the background loader thread
// never sees the main thread's parses and vice versa. While a capture is
// alive, every error of this thread's parsers lands in it; the previous
// handler comes back when it ends, so captures nest.

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <mutex>
#include <string>

namespace kesto::xml::detail {

inline void init_libxml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

class ErrorCapture {
public:
    ErrorCapture() {
        init_libxml();
        old_handler_ = xmlStructuredError;
        old_context_ = xmlStructuredErrorContext;
        old_generic_ = xmlGenericError;
        old_generic_context_ = xmlGenericErrorContext;
        xmlSetStructuredErrorFunc(this, &ErrorCapture::on_error);
        // The few messages libxml2 prints without the structured channel.
        xmlSetGenericErrorFunc(nullptr, &ErrorCapture::ignore);
    }
    ~ErrorCapture() {
        xmlSetStructuredErrorFunc(old_context_, old_handler_);
        xmlSetGenericErrorFunc(old_generic_context_, old_generic_);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool any() const { return !message_.empty(); }
    // The last error (warnings only when no error came), without libxml2's
    // trailing line break.
    const std::string& message() const { return message_; }
    int line() const { return line_; }
    // The first error of the parse: libxml2 often adds follow-up errors
    // ("Extra content at the end of the document") after the one that
    // names the real fault.
    const std::string& first_message() const { return first_message_; }
    int first_line() const { return first_line_; }
    int column() const { return column_; }

private:
#if LIBXML_VERSION >= 21200
    static void on_error(void* self, const xmlError* error) {
#else
    static void on_error(void* self, xmlErrorPtr error) {
#endif
        static_cast<ErrorCapture*>(self)->record(error);
    }

    static void ignore(void*, const char*, ...) {}

    void record(const xmlError* error) {
        if (error == nullptr)
            return;
        bool serious = error->level >= XML_ERR_ERROR;
        if (!serious && seen_error_)
            return;
        seen_error_ = seen_error_ || serious;
        message_ = error->message != nullptr ? error->message : "unknown error";
        while (!message_.empty() && (message_.back() == '\n' || message_.back() == '\r'))
            message_.pop_back();
        line_ = error->line;
        column_ = error->int2;
        if (serious && first_message_.empty()) {
            first_message_ = message_;
            first_line_ = line_;
        }
    }

    xmlStructuredErrorFunc old_handler_;
    void* old_context_;
    xmlGenericErrorFunc old_generic_;
    void* old_generic_context_;
    std::string message_;
    std::string first_message_;
    int first_line_ = 0;
    bool seen_error_ = false;
    int line_ = 0;
    int column_ = 0;
};

} // namespace kesto::xml::detail
