"""The fake game server the client's tests talk to.

    python3 tools/gameserver --info FILE --scenario FILE [--key HEADER] [--manifest FILE]

It listens on 127.0.0.1 on an ephemeral port and writes the port, its pid and its RSA public key
to the info file; the key is made for the run unless --key names a C++ header that sets one.
"""

import argparse
import asyncio
import logging
import sys

import rsakey
import scenario
from server import GameServer
from things import ItemTypes, ThingError


def arguments(argv):
    parser = argparse.ArgumentParser(prog="gameserver", description=__doc__.splitlines()[0])
    parser.add_argument("--info", required=True, help="file to write the port, pid and public key to")
    parser.add_argument("--scenario", required=True, help="JSON file of what to play to each client")
    parser.add_argument("--key", help="C++ header that sets the RSA key (default: a key made for this run)")
    parser.add_argument("--manifest", help="the thing generator's manifest of item flags")
    return parser.parse_args(argv)


def main(argv=None):
    args = arguments(argv)
    logging.basicConfig(level=logging.INFO, format="gameserver: %(levelname)s: %(message)s", stream=sys.stdout)
    log = logging.getLogger("gameserver")
    try:
        config = scenario.load(args.scenario)
        key = rsakey.load_header(args.key) if args.key else rsakey.generate()
        manifest = args.manifest or config.manifest
        items = ItemTypes.from_manifest(manifest) if manifest else ItemTypes()
    except (scenario.ScenarioError, rsakey.RsaError, ThingError, OSError) as error:
        log.error("%s", error)
        return 2
    return asyncio.run(GameServer(config, key, items).run(args.info))


if __name__ == "__main__":
    sys.exit(main())
