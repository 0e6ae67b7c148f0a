import unittest

from profiles import Profile, ProfileError, features_of


class Profiles(unittest.TestCase):
    def test_features_by_version(self):
        self.assertEqual(features_of(0), {22})
        self.assertEqual(features_of(770), {22, 42, 45})
        self.assertTrue({1, 2, 6} <= features_of(840) and 3 not in features_of(840))
        self.assertIn(3, features_of(841))
        for feature in (16, 25, 28, 30, 31, 34, 37, 38, 39, 41, 54, 56):
            self.assertNotIn(feature, features_of(1051))

    def test_wire_facts_of_the_profiles(self):
        # version: checksum, XTEA, challenge, first message sized
        cases = {760: (False, False, False, False), 840: (True, True, False, False), 860: (True, True, True, True),
                 1000: (True, True, True, True)}
        for version, facts in cases.items():
            profile = Profile(version)
            self.assertEqual((profile.checksum, profile.xtea, profile.challenge, profile.first_message_sized), facts)

    def test_scenarios_switch_features(self):
        profile = Profile(860, enable=[16, 31], disable=[1])
        self.assertTrue(profile.has(16) and profile.has(31))
        self.assertFalse(profile.checksum)
        for bad in ({"enable": [101]}, {"disable": [-1]}):
            with self.assertRaises(ProfileError):
                Profile(860, **bad)
        for version in (739, 1052):
            with self.assertRaises(ProfileError):
                Profile(version)

    def test_message_mode_bytes(self):
        self.assertEqual(Profile(1036).server_mode(11), 12)
        self.assertEqual(Profile(1036).server_mode(10), 10)
        self.assertEqual(Profile(1036).modes_of_byte(11), [])
        self.assertEqual(Profile(870).modes_of_byte(6), [4, 5])
        self.assertEqual(Profile(870).server_mode(5), 6)
        with self.assertRaises(ProfileError):
            Profile(750).server_mode(1)


if __name__ == "__main__":
    unittest.main()
