"""The fake game server the client's tests talk to, and the demo server.

    python3 tools/gameserver --info FILE --scenario FILE [--key HEADER] [--manifest FILE]
    python3 tools/gameserver --info FILE --demo --manifest FILE [--script FILE] [--hostile] [--load]
                             [--connections N] [--run-seconds S] [--watch-pid PID] [--key HEADER]

It listens on 127.0.0.1 on an ephemeral port and writes the port, its pid and its RSA public key
(rsa_n, rsa_e) to the info file; the key is made for the run unless --key names a C++ header
that sets one. A scenario plays its steps to each client.

--demo plays the demo at version 860: account "demo", password "demo", character "Hero" of
world "Demo", on a walled grass field with a bag and an NPC; the info file adds account,
character, world and the player's start (start_x, start_y, start_z). --script FILE (the test
mode) sends the file's messages after the login batch (see demo_script.py), --hostile then the
hostile run's, --load adds a crowd of monsters and 1000 creature moves and 200 effects a
second. The demo serves --connections sessions one after the other (default 1) and ends when
the last has ended (a logout or the client going), after --run-seconds (default 3600), or when
the process --watch-pid names has ended. The manifest is the sample's things.json.
"""

import argparse
import asyncio
import logging
import sys

import demo
import demo_script
import demo_world
import rsakey
import scenario
from server import GameServer
from things import ItemTypes, ThingError

MAX_DEMO_CONNECTIONS = 100
MAX_RUN_SECONDS = 86400.0


def arguments(argv):
    parser = argparse.ArgumentParser(prog="gameserver", description=__doc__.splitlines()[0],
                                     epilog="\n".join(__doc__.splitlines()[2:]),
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--info", required=True, help="file to write the port, pid and public key to")
    play = parser.add_mutually_exclusive_group(required=True)
    play.add_argument("--scenario", help="JSON file of what to play to each client")
    play.add_argument("--demo", action="store_true", help="play the demo world")
    parser.add_argument("--key", help="C++ header that sets the RSA key (default: a key made for this run)")
    parser.add_argument("--manifest", help="the thing generator's manifest of item flags")
    parser.add_argument("--script", help="demo: JSON file of messages sent after the login batch")
    parser.add_argument("--hostile", action="store_true", help="demo: send the hostile run's messages")
    parser.add_argument("--load", action="store_true", help="demo: 1000 creature moves and 200 effects a second")
    parser.add_argument("--connections", type=int, help="demo: sessions served (default 1)")
    parser.add_argument("--run-seconds", type=float, help="demo: the longest run (default 3600)")
    parser.add_argument("--watch-pid", type=int, help="demo: end when this process has ended")
    args = parser.parse_args(argv)
    demo_values = (args.script, args.watch_pid, args.connections, args.run_seconds)
    if not args.demo and (args.hostile or args.load or any(value is not None for value in demo_values)):
        parser.error("--script, --hostile, --load, --connections, --run-seconds and --watch-pid go with --demo")
    if not args.demo:
        return args
    if not args.manifest:
        parser.error("--demo needs the sample's manifest (--manifest)")
    args.connections = 1 if args.connections is None else args.connections
    args.run_seconds = 3600.0 if args.run_seconds is None else args.run_seconds
    if not 1 <= args.connections <= MAX_DEMO_CONNECTIONS:
        parser.error(f"--connections is 1 to {MAX_DEMO_CONNECTIONS}")
    if not 0 < args.run_seconds <= MAX_RUN_SECONDS:
        parser.error(f"--run-seconds is above 0 and at most {MAX_RUN_SECONDS:g}")
    return args


def demo_info():
    start = demo_world.START
    return {"account": demo_world.ACCOUNT, "character": demo_world.CHARACTER, "world": demo_world.WORLD,
            "start_x": start.x, "start_y": start.y, "start_z": start.z}


def main(argv=None):
    args = arguments(argv)
    logging.basicConfig(level=logging.INFO, format="gameserver: %(levelname)s: %(message)s", stream=sys.stdout)
    log = logging.getLogger("gameserver")
    try:
        if args.demo:
            script = demo_script.load(args.script) if args.script else None
            config = demo.config(script, args.hostile, args.load, args.connections, args.run_seconds)
        else:
            config = scenario.load(args.scenario)
        key = rsakey.load_header(args.key) if args.key else rsakey.generate()
        manifest = args.manifest or config.manifest
        items = ItemTypes.from_manifest(manifest) if manifest else ItemTypes()
        if args.demo:
            demo_world.check(items)
    except (scenario.ScenarioError, rsakey.RsaError, ThingError, OSError) as error:
        log.error("%s", error)
        return 2
    info = demo_info() if args.demo else None
    return asyncio.run(GameServer(config, key, items, info, args.watch_pid).run(args.info))


if __name__ == "__main__":
    sys.exit(main())
