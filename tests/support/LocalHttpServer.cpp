/*
 * Runs a python3 HTTP(S) server script as a child process and talks to it only through files in a
 * scratch directory. The test's routes, hang flag and delay are written as JSON to routes.json;
 * the script writes its listening port to a port file and appends one JSON line per request or
 * failed TLS handshake to requests.log, which the getters parse again on every call. start must
 * run first, and both constructors call it, because it creates the directory that writeRoutes and
 * readLogLines use. The HTTPS certificates come from openssl runs chained with &&, so a failing
 * step skips the rest.
 */
#include "support/LocalHttpServer.h"

#include "support/ChildLifetime.h"
#include "support/TempHome.h"

#include <juce_events/juce_events.h>

namespace ovelin::test
{
namespace
{
// Long enough for python3 to start and bind on a heavily loaded machine (starting the
// interpreter alone has been seen to take seconds there).
constexpr int serverStartTimeoutMs = 60000;
// Applies to each openssl run on its own; a run that outlives it is killed and counts as failed.
constexpr int toolTimeoutMs = 30000;

// ChildProcess has no working-directory option: every path passed to a tool is absolute.
bool runTool (const juce::StringArray& command)
{
    juce::ChildProcess tool;
    if (! tool.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    // The output is read to its end before the wait, and it is printed only when the exit code is
    // not zero, together with the joined command line.
    const auto output = tool.readAllProcessOutput();
    if (! tool.waitForProcessToFinish (toolTimeoutMs))
    {
        // A timed-out tool is killed before giving up, so no openssl run is left behind.
        tool.kill();
        return false;
    }
    if (tool.getExitCode() != 0)
    {
        std::fprintf (stderr, "%s failed:\n%s\n", command.joinIntoString (" ").toRawUTF8(), output.toRawUTF8());
        return false;
    }
    return true;
}

juce::String supportScript()
{
    return juce::String (OVELIN_TEST_SUPPORT_DIR) + "/local_http_server.py";
}
} // namespace

juce::String pythonInterpreter()
{
    // Debian's interpreter when present: a version-manager shim on PATH (pyenv) can take
    // seconds to start on a loaded machine.
    const juce::File debianPython ("/usr/bin/python3");
    return debianPython.existsAsFile() ? debianPython.getFullPathName() : juce::String ("python3");
}

TestCertificates TestCertificates::generate (const juce::File& dir)
{
    dir.createDirectory();
    TestCertificates files { dir.getChildFile ("test-ca.pem"), dir.getChildFile ("server.pem"), dir.getChildFile ("server.key") };
    const auto caKey = dir.getChildFile ("test-ca.key").getFullPathName();
    const auto request = dir.getChildFile ("server.csr").getFullPathName();
    const auto extensions = dir.getChildFile ("server.ext");
    extensions.replaceWithText ("subjectAltName=IP:127.0.0.1,DNS:localhost\n");

    const bool ok =
        runTool ({ "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", caKey, "-out", files.caCert.getFullPathName(), "-days", "2", "-subj", "/CN=Ovelin Untrusted Test CA" })
        && runTool ({ "openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                      "-keyout", files.serverKey.getFullPathName(), "-out", request, "-subj", "/CN=127.0.0.1" })
        && runTool ({ "openssl", "x509", "-req", "-in", request, "-CA", files.caCert.getFullPathName(), "-CAkey", caKey,
                      "-CAcreateserial", "-out", files.serverCert.getFullPathName(), "-days", "2",
                      "-extfile", extensions.getFullPathName() });
    return ok ? files : TestCertificates {};
}

juce::String RecordedRequest::queryValue (const juce::String& name) const
{
    // The first pair whose name exactly matches wins. '+' becomes a space before percent-decoding,
    // so "q=a+b%21" gives "a b!". A pair with no '=' compares whole, and its value is empty.
    for (const auto& pair : juce::StringArray::fromTokens (query, "&", {}))
        if (pair.upToFirstOccurrenceOf ("=", false, false) == name)
            return juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false).replaceCharacter ('+', ' '));
    return {};
}

LocalHttpServer::LocalHttpServer()
{
    start ({});
}

LocalHttpServer::LocalHttpServer (const TestCertificates& certificates)
    : https (true)
{
    start ({ "--cert", certificates.serverCert.getFullPathName(), "--key", certificates.serverKey.getFullPathName() });
}

LocalHttpServer::~LocalHttpServer()
{
    // The child is waited on only after the kill, and only if it still runs; the scratch
    // directory, with the routes and the log, goes afterwards in every case.
    if (process.isRunning())
    {
        process.kill();
        process.waitForProcessToFinish (serverStartTimeoutMs); // reaps the child
    }
    dir.deleteRecursively();
}

void LocalHttpServer::start (const juce::StringArray& extraArguments)
{
    // Each server gets a fresh directory, and start runs once per object, from its constructor.
    dir = makeScratchDir ("ovelin-http-server");
    routesFile = dir.getChildFile ("routes.json");
    logFile = dir.getChildFile ("requests.log");
    // Written before the child starts, so routes.json already holds the hang flag, the delay and
    // any routes when the script begins.
    writeRoutes();

    const auto portFile = dir.getChildFile ("port");
    // serve_forever never ends by itself: the server goes with this process, however it ends.
    juce::StringArray command;
    // endingWithThisProcess of an empty command yields only the setpriv prefix ending in "--",
    // which leads the python command.
    for (const auto& a : endingWithThisProcess ({}))
        command.add (a);
    command.addArray ({ pythonInterpreter(), supportScript(), "--routes", routesFile.getFullPathName(),
                        "--log", logFile.getFullPathName(), "--port-file", portFile.getFullPathName() });
    command.addArray (extraArguments);
    // If the child cannot be started, port stays 0 and isRunning() is false.
    if (! process.start (command, 0))
        return;

    // The server writes its port once it listens; a child that died gives up at once.
    constexpr int pollMs = 10;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) serverStartTimeoutMs;
    // Polling stops at the first of three events: the port file appears, the child exits, or 60 s
    // pass.
    while (! portFile.existsAsFile() && process.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (pollMs);

    // With no port file the text is empty and getIntValue gives 0, so a server that never listened
    // reports isRunning() false.
    port = portFile.loadFileAsString().getIntValue();
}

juce::String LocalHttpServer::getBaseUrl() const
{
    return juce::String (https ? "https" : "http") + "://127.0.0.1:" + juce::String (port);
}

void LocalHttpServer::setRoute (const juce::String& path, const Route& route)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("status", route.status);
    entry->setProperty ("body", route.body);
    auto* headers = new juce::DynamicObject();
    for (const auto& key : route.headers.getAllKeys())
        headers->setProperty (key, route.headers[key]);
    entry->setProperty ("headers", juce::var (headers));
    // NamedValueSet::set replaces the route of a path already set, so the last setRoute for a path
    // is the one served.
    routes.set (path, juce::var (entry));
    writeRoutes();
}

void LocalHttpServer::setHang (bool shouldHang)
{
    hang = shouldHang;
    writeRoutes();
}

void LocalHttpServer::setAnswerDelay (int milliseconds)
{
    answerDelayMs = milliseconds;
    writeRoutes();
}

// Rebuilds the whole config every time from the current fields, in the shape {"hang", "delay_ms",
// "routes": {path: {"status", "body", "headers"}}}.
void LocalHttpServer::writeRoutes() const
{
    auto* routeTable = new juce::DynamicObject();
    for (const auto& route : routes)
        routeTable->setProperty (route.name, route.value);
    auto* config = new juce::DynamicObject();
    config->setProperty ("hang", hang);
    config->setProperty ("delay_ms", answerDelayMs);
    config->setProperty ("routes", juce::var (routeTable));

    // Written aside and moved in, so that the server never reads half a file.
    const auto temp = dir.getChildFile ("routes.json.tmp");
    temp.replaceWithText (juce::JSON::toString (juce::var (config)));
    temp.moveFileTo (routesFile);
}

juce::StringArray LocalHttpServer::readLogLines() const
{
    juce::StringArray lines;
    lines.addLines (logFile.loadFileAsString());
    // Drops the empty lines that addLines yields, such as one after a trailing newline.
    lines.removeEmptyStrings();
    return lines;
}

std::vector<RecordedRequest> LocalHttpServer::getRequests() const
{
    std::vector<RecordedRequest> requests;
    for (const auto& line : readLogLines())
    {
        const auto entry = juce::JSON::parse (line);
        // Only lines that carry a "method" are requests; "tls_error" lines and any others are
        // skipped here and counted by getTlsErrors.
        if (! entry.hasProperty ("method"))
            continue;

        RecordedRequest r;
        r.method = entry["method"].toString();
        r.path = entry["path"].toString();
        r.query = entry["query"].toString();
        r.body = entry["body"].toString();
        if (auto* headers = entry["headers"].getDynamicObject())
            for (const auto& h : headers->getProperties())
                r.headers.set (h.name.toString(), h.value.toString());
        requests.push_back (r);
    }
    return requests;
}

juce::StringArray LocalHttpServer::getTlsErrors() const
{
    juce::StringArray errors;
    for (const auto& line : readLogLines())
    {
        const auto entry = juce::JSON::parse (line);
        if (entry.hasProperty ("tls_error"))
            errors.add (entry["tls_error"].toString());
    }
    return errors;
}

bool LocalHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    // Each pump slice re-reads and re-parses the whole log until it holds at least count requests.
    return pumpMessagesUntil ([this, count] { return getRequests().size() >= count; }, timeoutMs);
}
} // namespace ovelin::test
