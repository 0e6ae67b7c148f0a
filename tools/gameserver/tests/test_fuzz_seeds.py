import tempfile
import unittest
from pathlib import Path

import fuzz_seeds
from profiles import Feature
from tests.fixtures import REPOSITORY
from wire import Reader

MAP_OPCODES = {51, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 130, 131, 132, 133, 190, 191}


class FuzzSeedsTest(unittest.TestCase):
    def setUp(self):
        self.family = fuzz_seeds.map_family()

    def test_each_seed_is_a_family_opcode_a_setup_and_the_message(self):
        for name, seed in self.family.seeds.items():
            with self.subTest(name):
                self.assertIn(seed[0], MAP_OPCODES)
                # no setup bits beyond the version and the family's three features
                self.assertEqual(seed[1] >> (1 + len(fuzz_seeds.MAP_FEATURES)), 0)

    def test_the_setup_names_the_version_and_the_features_the_message_was_written_with(self):
        seed = self.family.seeds["slice-north-sent"]
        self.assertEqual(seed[1], 1 << (1 + fuzz_seeds.MAP_FEATURES.index(Feature.GameMapMessagePosition)))
        self.assertEqual(Reader(seed[2:]).position(), fuzz_seeds.CENTRE)
        self.assertEqual(self.family.seeds["description-1051"][1], 1)
        # the setup, not the version, decides: without its bit even 1051 sends no environment values
        environment = 1 << (1 + fuzz_seeds.MAP_FEATURES.index(Feature.GameTileEnvironmentValue))
        self.assertEqual(self.family.seeds["description-environment"][1], 1 | environment)
        self.assertGreater(len(self.family.seeds["description-environment"]), len(self.family.seeds["description-1051"]))

    def test_the_committed_corpus_is_what_the_encoder_writes(self):
        committed = REPOSITORY / "fuzz" / "corpus" / self.family.name
        with tempfile.TemporaryDirectory() as directory:
            self.assertEqual(fuzz_seeds.main(["fuzz_seeds.py", directory]), 0)
            written = Path(directory) / self.family.name
            self.assertEqual(sorted(p.name for p in written.iterdir()), sorted(p.name for p in committed.iterdir()))
            for path in written.iterdir():
                self.assertEqual(path.read_bytes(), (committed / path.name).read_bytes(), path.name)


if __name__ == "__main__":
    unittest.main()
