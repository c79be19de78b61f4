"""The two programs as a person and a loader see them."""

import grp
import os
import pathlib
import pwd
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest

from harness import (HOST_PROGRAM, PLUGIN, SOURCE_DIR, TIMEOUT, Host, HostTestCase, run_host,
                     share_what_is_made_in)


def output_of(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          check=True).stdout


def speaks_ipv6():
    """Whether this machine takes an IPv6 socket on its loopback address."""
    try:
        with socket.create_server(("::1", 0), family=socket.AF_INET6):
            return True
    except OSError:
        return False


class CommandLine(HostTestCase):
    def test_a_token_made_before_the_first_run_works_and_the_state_is_private(self):
        host = self.new_host()
        made = run_host("token", "--state", host.state, "--scope", "protection:readonly")
        folder = re.escape(str(host.state))
        self.assertRegex(made.stderr, rf"\Azqm-host: made the new state folder {folder}; .*\n\Z")
        self.assertEqual(run_host("token", "--state", host.state, "--scope", "protection:readonly").stderr, "")
        token = made.stdout.strip()
        host.start()
        self.ok(host.get("/api/zqm/scheduler/state", token=token))
        for path in host.state, *host.state.iterdir():
            self.assertEqual(path.stat().st_mode & 0o077, 0, path)
        host.stop(signal.SIGINT)

    def test_the_help_gives_one_setting_to_each_set_and_lists_the_keys_with_their_kinds(self):
        help_text = run_host("--help").stdout
        self.assertRegex(help_text, r"\n  --set KEY=VALUE +Stores a host setting; give --set once "
                                    r"for each\.")
        listed = dict(re.findall(r"^ {30,}(\S+): (.+)$", help_text, re.MULTILINE))
        refusal = run_host("--state", "unused", "--set", "nothing=1").stderr
        self.assertCountEqual(listed, refusal.split("the settings are ")[1].split(";")[0].split(", "))
        self.assertLessEqual({"tenant/enhanced_security": "a flag, 0 or 1",
                              "scheduler/postponed_until": "a whole number",
                              "machine_id": "a GUID", "mounts/letters": "a text"}.items(),
                             listed.items())

    def test_a_mistake_gives_one_line(self):
        host = self.start_host()
        other = ["--state", host.folder / "other"]
        cases = [
            ("--bogus", [*other, "--bogus"]),
            ("KEY=VALUE", [*other, "--set", "key"]),
            ("--run-seconds: 'abc' is not a number of seconds from 0 to 1000000",
             [*other, "--run-seconds", "abc"]),
            ("--run-seconds: '-1' is not", [*other, "--run-seconds", "-1"]),
            ("--log-level: '5' is not a level from 1 to 4", [*other, "--log-level", "5"]),
            ("--expires-in: '1h' is not a positive whole number of seconds",
             ["token", *other, "--scope", "protection:readonly", "--expires-in", "1h"]),
            ("--expires-in: '-5' is not a positive",
             ["token", *other, "--scope", "protection:readonly", "--expires-in", "-5"]),
            ("--expires-in: '0' is not a positive",
             ["token", *other, "--scope", "protection:readonly", "--expires-in", "0"]),
            ("--subject: must not be empty", ["token", *other, "--scope", "protection:readonly", "--subject", ""]),
            ("--subject: must not be empty or blank",
             ["token", *other, "--scope", "protection:readonly", "--subject", " \t"]),
            ("--set: 'banana' is not a value of tenant/enhanced_security, which takes a flag, 0 or 1",
             [*other, "--set", "tenant/enhanced_security=banana"]),
            ("--set: '5x' is not a value of scheduler/postponed_until, which takes a whole number",
             [*other, "--set", "scheduler/postponed_until=5x"]),
            ("--set: 'me' is not a value of machine_id, which takes a GUID",
             [*other, "--set", "machine_id=me"]),
            ("ADDRESS:PORT", [*other, "--listen", "127.0.0.1:65536"]),
            ("cannot listen", [*other, "--listen", "%s:%d" % host.address]),
            ("in use by another host", ["--state", host.state, "--listen", "127.0.0.1:0"]),
            ("cannot make the folder",
             ["--state", host.state / "state.db/below", "--listen", "127.0.0.1:0"]),
            ("--scope", ["token", *other]),
            ("SERVICE:ROLE", ["token", *other, "--scope", "agent"]),
            ("--body-limit: '0' is not a whole number of bytes, 1 or more",
             [*other, "--body-limit", "0"]),
        ]
        for hint, arguments in cases:
            with self.subTest(hint):
                result = run_host(*arguments)
                self.assertEqual((result.returncode, result.stdout), (1, ""))
                self.assertRegex(result.stderr, rf"\Azqm-host: .*{hint}.*\n\Z")


    def test_a_mistake_says_where_the_options_are_told(self):
        state = self.new_host().state
        other = ["--state", state]
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (folder / "empty").mkdir()
        missing, empty = folder / "missing.json", folder / "empty"
        # The port is taken last: a mistake in any option is told though the port is in use.
        busy = self.enterContext(socket.create_server(("127.0.0.1", 0)))
        taken = ["--listen", "127.0.0.1:%d" % busy.getsockname()[1]]
        address = ("is not a numeric ADDRESS:PORT with a port from 0 to 65535, as 127.0.0.1:8700 "
                   "or [::1]:0")
        cases = [
            *[([*other, "--listen", text], f"--listen: '{text}' {address}; zqm-host --help lists "
               "the options") for text in ("nope", "127.0.0.1:99999", "127.0.0.1", "")],
            (["--state", "", *taken], "--state: the empty text names no folder; zqm-host --help "
             "lists the options"),
            (["token", "--state", "", "--scope", ":agent"], "--state: the empty text names no "
             "folder; zqm-host token --help lists the options"),
            ([*other, *taken, "--seed", missing], f"--seed: cannot use the seed {missing}: No such "
             "file or directory; zqm-host --help lists the options"),
            ([*other, *taken, "--seed", empty], f"--seed: the seed {empty} holds no .json file; "
             "zqm-host --help lists the options"),
            ([*other, *taken, "--management-server", "not-a-url"], "--management-server: "
             "'not-a-url' is not http[s]://HOST[:PORT]; zqm-host --help lists the options"),
            ([*other, *taken, "--management-server", "https://ann:secret@127.0.0.1/a/b"],
             "--management-server: 'https://ann:***@127.0.0.1/a/b' is not http[s]://HOST[:PORT]; "
             "zqm-host --help lists the options"),
            (["token", *other, "--nosuch"], "The following argument was not expected: --nosuch; "
             "--scope is required; zqm-host token --help lists the options"),
            ([*other, "--nosuch"], "The following argument was not expected: --nosuch; zqm-host "
             "--help lists the options"),
            ([*other, "--body-limit", "0"], "--body-limit: '0' is not a whole number of bytes, 1 or "
             "more; zqm-host --help lists the options"),
            (["token", *other, "--scope", ":agent", "--nosuch"], "The following argument was not "
             "expected: --nosuch; zqm-host token --help lists the options"),
            (["token", *other], "--scope is required; zqm-host token --help lists the options"),
        ]
        for arguments, line in cases:
            with self.subTest(" ".join(map(str, arguments))):
                result = run_host(*arguments)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", f"zqm-host: {line}\n"))
        self.assertFalse(state.exists())
        # The token command's help tells what it does, and the host's where that help is.
        self.assertNotIn("token --help", run_host("token", "--help").stdout)
        self.assertIn("\nzqm-host token --help lists the options of token.",
                      run_host("--help").stdout)

    def test_the_token_command_takes_only_a_scope_that_opens_some_route(self):
        host = self.start_host()
        help_text = run_host("token", "--help").stdout
        listed = re.search(r"One that some route takes: (.*?), each with", " ".join(help_text.split()))
        scopes = listed.group(1).split(", ")
        self.assertCountEqual(scopes, ["protection:readwrite", "protection:readonly", ":agent",
                                       "agent_resources:read", "policy_manager:admin"])
        # Each opens some route, as a route's own refusal shows: 403 is a scope that it does not
        # take.
        for scope in scopes:
            with self.subTest(scope):
                statuses = {host.get(path, token=host.token(scope)).status
                            for path in ("/api/zqm/scheduler/state", "/api/zqm/webcp")}
                self.assertNotEqual(statuses, {403})
        for scope in ("protection:superuser", "Protection:readonly", "agent:agent",
                      "other:role:resource", ":agent "):
            with self.subTest(scope):
                result = run_host("token", "--state", host.state, "--scope", ":agent", "--scope",
                                  scope)
                self.assertEqual((result.returncode, result.stdout), (1, ""))
                self.assertIn(f"--scope: '{scope}' opens no route; the scopes that do are "
                              f"{', '.join(scopes)}, each with an optional :RESOURCE",
                              result.stderr)

    def test_the_token_command_refuses_another_users_folder_as_the_host_does(self):
        host = self.new_host()
        as_nobody = self.as_nobody(host)
        host.state.mkdir(mode=0o700)
        line = f"zqm-host: the state folder {host.state} is not owned by the running user; give " \
               "a folder of your own with --state DIR\n"
        for arguments in (["token", "--scope", "protection:readonly"], ["--listen", "127.0.0.1:0"]):
            with self.subTest(arguments[0]):
                result = as_nobody(*arguments, "--state", host.state)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (1, "", line))

    def test_a_folder_that_the_user_may_not_enter_or_write_is_named_with_its_owner(self):
        host = self.new_host()
        as_nobody = self.as_nobody(host)
        shut = host.folder / "shut"
        shut.mkdir(mode=0o700)
        # Its name is not UTF-8, which no folder of one's own would mend: the path is refused for
        # its bytes before the folder that keeps the user out.
        strange = host.folder / os.fsdecode(b"shut\xff")
        strange.mkdir(mode=0o700)
        entered = host.folder / "entered"
        entered.mkdir()
        entered.chmod(0o755)  # Whatever the umask.
        own = "give a folder of your own with --state DIR"
        cases = [
            (shut / "state", f"cannot read {shut / 'state'}: Permission denied; {shut}, which the "
             f"user root owns, keeps the running user out; {own}"),
            (strange / "state", f"the state folder $'{host.folder}/shut\\xff/state' has a path "
             "that is not UTF-8, in which the plug-in cannot name the files that it keeps there; "
             "give a folder whose path is UTF-8 with --state DIR"),
            (shut / "a" / "state", f"cannot read {shut / 'a'}: Permission denied; {shut}, which "
             f"the user root owns, keeps the running user out; {own}"),
            (entered / "state", f"cannot make the folder {entered / 'state'}: Permission denied; "
             f"{entered}, which the user root owns, does not let the running user write in it; "
             f"{own}"),
            (entered / "a" / "state", f"cannot make the folder {entered / 'a'}: Permission "
             f"denied; {entered}, which the user root owns, does not let the running user write in "
             f"it; {own}"),
        ]
        for state, line in cases:
            for arguments in (["token", "--scope", "protection:readonly"],
                              ["--listen", "127.0.0.1:0"]):
                with self.subTest(state=state, command=arguments[0]):
                    result = as_nobody(*arguments, "--state", state)
                    self.assertEqual((result.returncode, result.stdout, result.stderr),
                                     (1, "", f"zqm-host: {line}\n"))
        self.assertEqual([*shut.iterdir(), *strange.iterdir(), *entered.iterdir()], [])

    def test_each_refusal_of_a_place_says_what_to_do(self):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        busy = self.enterContext(socket.create_server(("127.0.0.1", 0)))
        taken = "127.0.0.1:%d" % busy.getsockname()[1]
        if os.geteuid() == 0:
            theirs = folder / "theirs"
            theirs.mkdir(mode=0o700)
            os.chown(theirs, pwd.getpwnam("nobody").pw_uid, -1)
        else:
            theirs = pathlib.Path("/")
        file = folder / "file"
        file.write_text("")
        file.chmod(0o664)  # As a umask of 002 makes it.
        open_folder = folder / "open"
        open_folder.mkdir()
        open_folder.chmod(0o777)
        link = folder / "link"
        link.symlink_to(open_folder)
        shared = folder / "shared"
        shared.mkdir(mode=0o700)
        acl_kept = share_what_is_made_in(shared)
        free = ("--listen", "127.0.0.1:0")
        cases = [
            ("(a) another user's folder", ["--state", theirs, *free],
             f"the state folder {theirs} is not owned by the running user; give a folder of your "
             "own with --state DIR"),
            ("(a) for a token", ["token", "--state", theirs, "--scope", "protection:readonly"],
             f"the state folder {theirs} is not owned by the running user; give a folder of your "
             "own with --state DIR"),
            ("(b) a port in use", ["--state", folder / "state", "--listen", taken],
             f"cannot listen on {taken}: Address already in use; another program serves there: "
             "give --listen 127.0.0.1:PORT to serve elsewhere, where port 0 takes a free one"),
            ("(b) but not an address", ["--state", folder / "state", "--listen", "127.0.0.1:65536"],
             "--listen: '127.0.0.1:65536' is not a numeric ADDRESS:PORT with a port from 0 to "
             "65535, as 127.0.0.1:8700 or [::1]:0; zqm-host --help lists the options"),
            ("(c) a file", ["--state", file, *free],
             f"the state folder {file} is not a folder; give a folder of your own with --state "
             "DIR"),
            ("(d) others may write it", ["--state", open_folder, *free],
             f"the state folder {open_folder} may be changed by another user (others may write "
             f"it); run: chmod 700 {open_folder}"),
            ("(e) through a link", ["--state", link / "state", *free],
             f"the state folder {open_folder / 'state'}, to which {link / 'state'} leads, lies in "
             f"{open_folder}, which another user may change (others may write it); give a folder "
             f"of your own with --state DIR, or run: chmod go-w {open_folder}"),
        ]
        if acl_kept:
            try:
                sharer = pwd.getpwuid(os.geteuid() + 1).pw_name
            except KeyError:
                sharer = os.geteuid() + 1
            cases.append(("(f) a default ACL that shares what is made in it",
                          ["--state", shared, *free],
                          f"the state folder {shared} may be read by another user (its default ACL "
                          f"lets the user {sharer} use what is made in it); setfacl comes with the "
                          f"package acl; run: setfacl -R -k {shared}"))
        for case, arguments, line in cases:
            with self.subTest(case):
                result = run_host(*arguments)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", f"zqm-host: {line}\n"))
        self.assertEqual(sorted(path.name for path in folder.iterdir()),
                         ["file", "link", "open", "shared"] +
                         (["theirs"] if theirs.parent == folder else []))
        self.assertEqual(list(shared.iterdir()), [])

    def test_each_refusal_to_listen_says_what_to_give(self):
        """A port below 1024 is root's alone, and an address of TEST-NET (192.0.2.0/24) no
        machine holds; a broadcast or multicast address, which the system would take, no client
        reaches, so it is refused as none of this machine's; an IPv6 link-local address names one
        only with its interface. No refusal touches the state folder."""
        host = self.new_host()
        none_of_ours = ("Cannot assign requested address; the address is none of this machine's: "
                        "give --listen with an address of this machine, such as 127.0.0.1:PORT")
        # (what is wrong, the --listen given, the refusal)
        rows = [
            ("an address of no machine", "192.0.2.1:0",
             f"cannot listen on 192.0.2.1:0: {none_of_ours}"),
            *((case, listen, f"cannot listen on {listen}: {none_of_ours}") for case, listen in [
                ("the broadcast address", "255.255.255.255:0"),
                ("the broadcast address of the loopback network", "127.255.255.255:0"),
                ("an IPv4 multicast address", "224.0.0.1:0"),
                ("an IPv6 multicast address", "[ff02::1]:0"),
                ("an IPv4 multicast address mapped to IPv6", "[::ffff:224.0.0.1]:0"),
            ]),
            ("a link-local address without its interface", "[fe80::1]:0",
             "cannot listen on [fe80::1]:0: Invalid argument; a link-local address is one of this "
             "machine's only with the interface that holds it: give --listen "
             "[ADDRESS%INTERFACE]:PORT, or an address of this machine, such as 127.0.0.1:PORT"),
            ("a port below 1024", "127.0.0.1:1023",
             "cannot listen on 127.0.0.1:1023: Permission denied; a user other than root may not "
             "take a port below 1024: give --listen ADDRESS:PORT with a port of 1024 or more, "
             "where port 0 takes a free one"),
        ]
        for case, listen, line in rows:
            with self.subTest(case):
                start = run_host
                if listen.startswith("[fe80") and not speaks_ipv6():
                    self.skipTest("this machine speaks no IPv6")
                if listen.endswith(":1023"):
                    lowest = pathlib.Path("/proc/sys/net/ipv4/ip_unprivileged_port_start")
                    if int(lowest.read_text()) <= 1023:
                        self.skipTest("every user may take port 1023 on this machine")
                    if os.geteuid() == 0:
                        start = self.as_nobody(host)
                result = start("--state", host.state, "--listen", listen)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", f"zqm-host: {line}\n"))
        self.assertFalse(host.state.exists())

    def test_a_folder_made_under_a_umask_of_002_serves_when_its_group_is_the_users_own(self):
        host = self.new_host()
        umask = os.umask(0o002)
        try:
            host.state.mkdir()
        finally:
            os.umask(umask)
        self.assertEqual(host.state.stat().st_mode & 0o777, 0o775)
        group = grp.getgrgid(host.state.stat().st_gid)
        others = [user.pw_name for user in pwd.getpwall()
                  if user.pw_gid == group.gr_gid and user.pw_uid != os.geteuid()]
        if others or set(group.gr_mem) - {pwd.getpwuid(os.geteuid()).pw_name}:
            self.skipTest(f"the running user's group {group.gr_name} holds other users")
        host.start()
        self.ok(host.get("/api/zqm/scheduler/state"))


class Plugin(HostTestCase):
    def test_it_exports_its_entry_only(self):
        exported = output_of("nm", "--dynamic", "--defined-only", "--format=just-symbols", PLUGIN)
        self.assertEqual(exported.split(), ["LoadAddons"])

    def test_it_needs_nothing_of_its_host_but_the_platform(self):
        headers = "".join(path.read_text() for path in (SOURCE_DIR / "src/platform").glob("*.h"))
        declared = set(re.findall(r"(\w+)\(", re.sub(r"//.*", "", headers)))
        # The service owns the identity of the error type.
        declared |= {"DummyVirtualMethod"}
        error_type = {"vtable for Common::Error", "typeinfo for Common::Error"}

        unresolved = re.findall(r"undefined symbol: (\w+)", output_of("ldd", "-r", PLUGIN))
        names = set(output_of("c++filt", "--no-params", *unresolved).splitlines())
        self.assertIn("Logging_LogWithTag", names)
        foreign = {name for name in names - error_type
                   if re.sub(r"\[abi:\w+\]", "", name).split("::")[-1] not in declared}
        self.assertEqual(foreign, set())


class Serve(HostTestCase):
    def test_once_it_is_stopped_no_token_is_left_outside_its_state_folder(self):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (folder / "scripts").mkdir()
        shutil.copy(SOURCE_DIR / "scripts/serve", folder / "scripts")
        (folder / "scripts/build").write_text("#!/bin/sh\n")  # The host is built.
        (folder / "scripts/build").chmod(0o755)
        (folder / "build/release/bin").mkdir(parents=True)
        (folder / "build/release/bin/zqm-host").symlink_to(HOST_PROGRAM)
        temporary, state = folder / "tmp", folder / "state"
        temporary.mkdir()
        serve = subprocess.Popen([folder / "scripts/serve", "--state", state, "--listen",
                                  "127.0.0.1:0", "--log-level", "4"], stdout=subprocess.PIPE,
                                 text=True, env=os.environ | {"TMPDIR": str(temporary)})
        self.addCleanup(serve.kill)
        with serve.stdout:
            address = serve.stdout.readline().removeprefix("listening on http://").strip()
            curl = serve.stdout.readline()
            headers = pathlib.Path(re.fullmatch(r"curl -gi -H '?@([^' ]+)'? '\S+'\n", curl)[1])
            line = headers.read_text()
            self.assertRegex(line, r"\AAuthorization: Bearer \S+\n\Z")
            token = line.split()[-1]
            host = Host(folder)  # Its state folder is the one served.
            host.address = (address.rsplit(":", 1)[0], int(address.rsplit(":", 1)[1]))
            self.ok(host.get("/api/zqm/tenant_settings/enhanced_security", token=token))
            serve.send_signal(signal.SIGINT)
            self.assertEqual(serve.wait(TIMEOUT), 0)
        left = [path for path in folder.rglob("*")
                if path.is_file() and not path.is_symlink() and not path.is_relative_to(state)
                and token.encode() in path.read_bytes()]
        self.assertEqual(left, [])
        self.assertEqual(list(temporary.iterdir()), [])


class Setup(unittest.TestCase):
    def test_without_root_or_sudo_it_names_the_packages_to_install(self):
        bin_folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        for tool in "bash", "dirname", "grep":
            (bin_folder / tool).symlink_to(shutil.which(tool))
        dpkg_query = bin_folder / "dpkg-query"
        dpkg_query.write_text("#!/bin/sh\nexit 1\n")  # Every package is missing.
        dpkg_query.chmod(0o755)
        # Not root: a user namespace maps the running user to nobody.
        command = [SOURCE_DIR / "scripts/setup"]
        if os.geteuid() == 0:
            command = [shutil.which("unshare"), "--user", *command]
        result = subprocess.run(command, capture_output=True, text=True, check=False,
                                env={"PATH": str(bin_folder)})
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertRegex(result.stderr, r"\Ascripts/setup: missing Debian packages; as root, run: "
                                        r"apt-get install g\+\+ .*libgtest-dev\n\Z")

    def test_the_linter_is_installed_with_the_npm_configuration_of_the_machine(self):
        npm = shutil.which("npm")
        if not npm:
            self.skipTest("npm comes with scripts/setup lint")
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        (folder / "scripts").mkdir()
        shutil.copy(SOURCE_DIR / "scripts/setup", folder / "scripts")
        # The machine's npmrc, which only its global configuration names; the user has none.
        (folder / "prefix/etc").mkdir(parents=True)
        (folder / "prefix/etc/npmrc").write_text(f"cafile={folder / 'ca.pem'}\n")
        (folder / "home").mkdir()
        tools = folder / "bin"
        tools.mkdir()
        for name, script in {
            "dpkg-query": "echo installed",  # Every package is there.
            # Installs nothing, and records the CA file and the folder that the install would take.
            "npm": '[[ $1 == install ]] && shift && options=() && '
                   'for word; do [[ $word != --* ]] || options+=("$word"); done && '
                   f'{npm} config get cafile "${{options[@]}}" && {npm} prefix "${{options[@]}}"',
        }.items():
            (tools / name).write_text(f"#!/usr/bin/env bash\n{script}\n")
            (tools / name).chmod(0o755)
        environment = {name: value for name, value in os.environ.items()
                       if not name.lower().startswith("npm_")}
        result = subprocess.run([folder / "scripts/setup", "lint"], capture_output=True, text=True,
                                check=False, env=environment | {
                                    "PATH": f"{tools}:{os.environ['PATH']}",
                                    "HOME": str(folder / "home"),
                                    "NPM_CONFIG_PREFIX": str(folder / "prefix")})
        self.assertEqual(result.returncode, 0, result.stderr)
        # Each of the two tools is installed from within its own folder.
        for cache in "redocly", "openapi-typescript":
            self.assertIn(f"\n{folder / 'ca.pem'}\n{folder}/.cache/{cache}\n", result.stderr)
        self.assertTrue(result.stderr.endswith(f"{folder}/.cache/openapi-typescript\n"),
                        result.stderr)
