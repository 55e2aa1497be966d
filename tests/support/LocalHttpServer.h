#pragma once

#include "support/MessageLoop.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace ovelin::test
{
/** Files of a throw-away certificate authority and a server certificate it signed for
    127.0.0.1 and localhost. The authority is trusted by nobody but whoever reads caCert. */
struct TestCertificates
{
    juce::File caCert, serverCert, serverKey;

    /** Generates a fresh authority and server certificate with the openssl tool, inside dir.
        Returns an empty set (isValid() false) when openssl fails. */
    static TestCertificates generate (const juce::File& dir);

    bool isValid() const { return caCert.existsAsFile() && serverCert.existsAsFile() && serverKey.existsAsFile(); }
};

/** One request the local server received, as it saw it. */
struct RecordedRequest
{
    juce::String method, path, query, body;
    juce::StringPairArray headers; // names as sent; lookups ignore case

    /** The value of one query parameter (decoded), or empty when absent. */
    juce::String queryValue (const juce::String& name) const;
};

/** A real HTTP(S) server on 127.0.0.1 at a free port, run as a python3 child process for
    the lifetime of this object. It serves whatever routes the test sets and records every
    request. All methods are for the test's (message) thread. */
class LocalHttpServer
{
public:
    struct Route
    {
        int status = 200;
        juce::String body;
        juce::StringPairArray headers;
    };

    /** Plain HTTP server. */
    LocalHttpServer();
    /** HTTPS server presenting the given certificate chain. */
    explicit LocalHttpServer (const TestCertificates& certificates);
    ~LocalHttpServer();

    bool isRunning() const { return port > 0; }
    int getPort() const { return port; }
    /** "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", without a trailing slash. */
    juce::String getBaseUrl() const;

    void setRoute (const juce::String& path, const Route& route);
    /** While on, the server reads each request and holds its answer, sending an interim
        "102 Processing" every 50 ms meanwhile (a waiting client wakes, and never gives up for
        lack of data); turning it off releases the answers held so far. */
    void setHang (bool shouldHang);
    /** Holds every answer back for this long (after the request was recorded). */
    void setAnswerDelay (int milliseconds);

    /** Every request received so far, in arrival order. */
    std::vector<RecordedRequest> getRequests() const;
    /** Messages of the TLS handshakes that failed so far (HTTPS only). */
    juce::StringArray getTlsErrors() const;

    /** Pumps the message loop until at least count requests arrived or timeoutMs passed. */
    bool waitForRequests (size_t count, int timeoutMs) const;

private:
    void start (const juce::StringArray& extraArguments);
    void writeRoutes() const;
    juce::StringArray readLogLines() const;

    juce::File dir, routesFile, logFile;
    juce::ChildProcess process;
    int port = 0;
    bool https = false;
    bool hang = false;
    int answerDelayMs = 0;
    juce::NamedValueSet routes;
};

/** The python3 interpreter the fixtures start (Debian's own when present). */
juce::String pythonInterpreter();
} // namespace ovelin::test
