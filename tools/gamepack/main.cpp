// gamepack: turns folders of content into what the host consumes (version
// manifests, the packaged archive with its name map, bundles, script bundles
// and the name table), serves content and config folders over HTTP while
// developing, and stands in for the game server.
#include "Archive.h"
#include "Bundles.h"
#include "ContentTree.h"
#include "Dev.h"
#include "FolderTable.h"
#include "Manifest.h"
#include "NameTable.h"
#include "NewGame.h"
#include "OutputFile.h"
#include "Peer.h"
#include "Scripts.h"
#include "Signing.h"
#include "StaticServer.h"
#include "UsageError.h"
#include "core/AppConst.h"
#include "platform/base/Files.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace host::gamepack;

// One record serves the whole command line: the parser in main binds options to these fields by
// reference, and the chosen command then reads them. Several commands share a field with different
// meanings, for example output is a file for manifest, a folder for bundles and a path without
// extension for keygen. That works because a run accepts exactly one subcommand.
struct Options {
    std::string dir;
    std::string output;
    std::string map;
    std::string keyFile;
    std::string signKey;
    std::string folders;
    std::string names;
    std::string package;
    bool rename = false;
    Dev::Options dev;
    // The loopback default keeps serve reachable from this machine only, unless --host says
    // otherwise.
    std::string host = "127.0.0.1";
    int port = 0;
    std::string script;
};

// Takes its argument by value so that it can flatten line breaks, which keeps each failure on one
// line of standard error: "a\nb" is reported as "gamepack: a b".
void Complain(std::string reason) {
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    std::fprintf(stderr, "gamepack: %s\n", reason.c_str());
}

// The pass phrase from --key-file (its one line), else the build's. Messages
// name the file, never its content.
std::string PassPhrase(const std::string& keyFile, std::string (*built)()) {
    // The build's phrase is asked for only when no key file was named.
    if (keyFile.empty()) return built();
    std::string phrase = host::platform::ReadWholeFile(keyFile);
    // At most one line ending is removed, the line feed before the carriage return, so "abc\r\n"
    // and "abc\n" both give "abc". A second line feed, as in "abc\n\n", stays and is refused
    // below.
    if (phrase.ends_with('\n')) phrase.pop_back();
    if (phrase.ends_with('\r')) phrase.pop_back();
    // The empty test is needed because all_of is true for an empty range. The range from space to
    // tilde refuses tabs, inner line breaks and every non-ASCII byte, whether char is signed or
    // not. Spaces at either end are kept as part of the phrase.
    if (phrase.empty() || !std::all_of(phrase.begin(), phrase.end(), [](char c) { return c >= ' ' && c <= '~'; }))
        throw UsageError("--key-file " + keyFile + ": the pass phrase must be one line of printable ASCII characters");
    return phrase;
}

void MakeManifest(const Options& o) {
    std::vector<fs::path> outputs;
    // The signature's path is listed even when no signature is asked for; with standard output as
    // the target the list stays empty.
    if (!o.output.empty()) outputs = {o.output, Signing::SignatureOf(o.output)};
    // Reading the key first means that an unreadable one ends the run before any output is
    // replaced.
    const std::string privateKey = o.signKey.empty() ? "" : Signing::ReadPrivateKey(o.signKey);
    // The text is built once, so the bytes that are signed are the same ones that are written.
    const auto text = Manifest::Text(ContentTree(o.dir, outputs));
    if (!o.output.empty()) {
        OutputFile::Replace(o.output, text);
        if (!privateKey.empty())
            OutputFile::Replace(Signing::SignatureOf(o.output), Signing::Signature(privateKey, text));
        return;
    }
    // Output is buffered, so a failed write, for example to a full disk, may show only at the
    // flush; both results are checked.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw std::runtime_error("cannot write the manifest to standard output");
}

void MakeArchive(const Options& o) {
    const auto passPhrase = PassPhrase(o.keyFile, host::AppConst::KEY);
    // Without --map, "out/ab.zip" gives "out/map.txt", and a bare "ab.zip", whose parent path is
    // empty, gives "map.txt" in the current folder.
    const fs::path map = o.map.empty() ? fs::path(o.output).parent_path() / "map.txt" : fs::path(o.map);
    Archive::Write(ContentTree(o.dir, {o.output, map}), o.output, map, passPhrase, o.rename);
}

void MakeBundles(const Options& o) {
    Bundles::Write(ContentTree(o.dir, {o.output}), FolderTable::Read(o.folders), o.output);
}

void MakeScripts(const Options& o) {
    Scripts::Write(ContentTree(o.dir, {o.output}), FolderTable::Read(o.folders), o.output);
    // The parser accepts --names and --package only together, so o.package is set whenever this
    // branch runs. The default pass phrase here is NameTableKey, not the KEY that the archive
    // uses.
    if (!o.names.empty())
        NameTable::Write(host::platform::ReadWholeFile(o.names), PassPhrase(o.keyFile, host::AppConst::NameTableKey),
                         o.package);
}

void MakeKeyPair(const Options& o) {
    std::printf("%s\n", Signing::MakeKeyPair(o.output).c_str());
    std::fflush(stdout);
}

void Serve(const Options& o) {
    StaticServer server(o.dir, o.host, o.port);
    const auto host = o.host.find(':') == std::string::npos ? o.host : "[" + o.host + "]";
    server.Run([&] {
        // The port is asked of the server because o.port may be 0, which stands for any free one.
        std::printf("serving %s on http://%s:%d/\n", o.dir.c_str(), host.c_str(), server.Port());
        // Standard output is usually fully buffered when piped, so without the flush a waiting
        // parent process might not see this line while the server runs.
        std::fflush(stdout);
    });
}

void RunPeer(const Options& o) {
    // Without --script the peer gets an empty list of steps, which selects echoing.
    Peer peer(o.port, o.script.empty() ? std::vector<Peer::Step>() : Peer::ReadScript(o.script));
    peer.Run([&] {
        std::printf("peer on 127.0.0.1:%d\n", peer.Port());
        std::fflush(stdout);
    });
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"gamepack: makes the content the host consumes and serves it while developing."};
    // Exactly one subcommand must be given; the dispatch below relies on it.
    app.require_subcommand(1);

    auto* manifest = app.add_subcommand("manifest", "write the version manifest of a content folder");
    manifest->add_option("DIR", o.dir, "content folder")->required()->check(CLI::ExistingDirectory);
    auto* manifestOutput = manifest->add_option("-o,--output", o.output, "manifest file (default: standard output)");
    manifest
        ->add_option("--sign-key", o.signKey, "private key from gamepack keygen: also write the manifest's signature")
        ->check(CLI::ExistingFile)
        ->needs(manifestOutput);

    auto* keygen = app.add_subcommand("keygen", "make the key pair that signs the manifests: NAME.key and NAME.pub");
    keygen->add_option("NAME", o.output, "path of the key files without their extension")->required();

    auto* archive = app.add_subcommand("archive", "pack a folder into the package archive and its name map");
    archive->add_option("DIR", o.dir, "folder to pack, laid out as the download cache")
        ->required()
        ->check(CLI::ExistingDirectory);
    archive->add_option("-o,--output", o.output, "archive to write, normally ab.zip")->required();
    archive->add_option("--map", o.map, "name map to write (default: map.txt beside the archive)");
    archive->add_flag("--rename", o.rename, "give entries opaque names that only the map turns back");
    archive->add_option("--key-file", o.keyFile, "file holding the content pass phrase (default: the build's)")
        ->check(CLI::ExistingFile);

    auto* bundles = app.add_subcommand("bundles", "build the bundles of a content folder, index.ab and assetconfig.ab");
    bundles->add_option("DIR", o.dir, "content folder")->required()->check(CLI::ExistingDirectory);
    bundles->add_option("--folders", o.folders, "the folder table: one folder|mode line per top folder")
        ->required()
        ->check(CLI::ExistingFile);
    bundles->add_option("-o,--output", o.output, "folder to write the bundles to")->required();

    auto* scripts = app.add_subcommand("scripts", "build the script bundles of a folder of Lua sources and luaconfig.ab");
    scripts->add_option("DIR", o.dir, "folder of Lua sources")->required()->check(CLI::ExistingDirectory);
    scripts->add_option("--folders", o.folders, "the folder table the host names bundles by")
        ->required()
        ->check(CLI::ExistingFile);
    scripts->add_option("-o,--output", o.output, "folder to write the bundles and loose scripts to")->required();
    auto* names = scripts->add_option("--names", o.names, "scriptName|bindingName lines to encipher as data.txt")
                      ->check(CLI::ExistingFile);
    scripts->add_option("--package", o.package, "installed package folder that receives data.txt")->needs(names);
    // Completes the mutual requirement, since --package already needs --names. The name is looked
    // up at once, so this must come after --package has been added.
    names->needs("--package");
    scripts->add_option("--key-file", o.keyFile, "file holding the name-table pass phrase (default: the build's)")
        ->check(CLI::ExistingFile)
        ->needs(names);

    auto* init = app.add_subcommand("init", "make a new game folder, the example game, that gamepack dev runs at once");
    init->add_option("DIR", o.dir, "the folder to make (it must not exist, or be empty)")->required();

    auto* dev = app.add_subcommand("dev", "build, serve and run a game folder, rebuilding and restarting on each change");
    dev->add_option("GAME", o.dev.game, "game folder: assets/, scripts/, folders.txt, package/ (data/, config.txt)")
        ->required()
        ->check(CLI::ExistingDirectory);
    dev->add_option("--port", o.dev.port, "port of the content server, 0 for any free one")->check(CLI::Range(0, 65535));
    dev->add_option("--screenshot", o.dev.screenshot, "where gamehost writes the screen a second after each start");
    // Everything after "--" is taken as positional, so words such as "--seconds" are collected
    // here instead of being parsed as gamepack's own options.
    dev->add_option("HOSTARGS", o.dev.hostArgs, "after --: options for gamehost (--seconds 5, --log-level warning...)");

    auto* serve = app.add_subcommand("serve", "serve a content or config folder over HTTP until interrupted");
    serve->add_option("DIR", o.dir, "folder to serve")->required()->check(CLI::ExistingDirectory);
    serve->add_option("--port", o.port, "port to listen on, 0 for any free one")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    serve->add_option("--host", o.host, "address to listen on")->capture_default_str();

    auto* peer = app.add_subcommand("peer", "a game server on 127.0.0.1 that echoes each message or plays a script");
    peer->add_option("--port", o.port, "port to listen on, 0 for any free one")
        ->required()
        ->check(CLI::Range(0, 65535));
    peer->add_option("--script", o.script, "file of timed messages to play to each connection instead of echoing")
        ->check(CLI::ExistingFile);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a help request as a ParseError with exit code 0; app.exit prints the help
        // text. Real mistakes go through Complain and give status 2 in place of the library's own
        // codes.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        Complain(std::string(e.what()) + " (see --help)");
        return 2;
    }
    try {
        // A subcommand tests true when it was on the command line, so one of these branches runs.
        if (*manifest) MakeManifest(o);
        if (*keygen) MakeKeyPair(o);
        if (*archive) MakeArchive(o);
        if (*bundles) MakeBundles(o);
        if (*scripts) MakeScripts(o);
        if (*serve) Serve(o);
        if (*peer) RunPeer(o);
        // Only dev chooses its own exit status; the other commands return 0 unless they throw.
        if (*dev) return Dev::Run(o.dev);
        if (*init) {
            NewGame::Write(o.dir);
            std::printf("made %s: run it with gamepack dev %s\n", o.dir.c_str(), o.dir.c_str());
        }
    } catch (const UsageError& e) {
        // UsageError derives from std::runtime_error, so this handler must stay ahead of the
        // general one, or its status would become 1.
        Complain(e.what());
        return 2;
    } catch (const std::exception& e) {
        Complain(e.what());
        return 1;
    }
    return 0;
}
