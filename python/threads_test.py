"""Many pairs on many threads at once: the answers each pair gets alone, and
a clean start and end of the interpreter around threads that come and go."""

import os
import subprocess
import sys
import textwrap
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import stereo_disparity
from conftest import SAMPLES


def different_pairs(pair, count):
    """`count` pairs cut from the built-in one, of different sizes and places."""
    left, right = pair
    pairs = []
    for k in range(count):
        area = np.s_[9 * k:9 * k + 150 + 5 * k, 13 * k:13 * k + 200 + 7 * k]
        pairs.append((np.ascontiguousarray(left[area]), np.ascontiguousarray(right[area])))
    return pairs


def test_a_pool_of_eight_gives_every_pair_its_own_map(pair):
    pairs = different_pairs(pair, 8)
    alone = [stereo_disparity.compute(l, r, threads=1) for l, r in pairs]

    def run(k):
        return k, stereo_disparity.compute(*pairs[k], threads=1 + k % 2)

    with ThreadPoolExecutor(max_workers=8) as pool:
        for _ in range(4):
            for k, result in pool.map(run, range(len(pairs))):
                assert result.disparity.tobytes() == alone[k].disparity.tobytes(), k
                assert np.array_equal(result.blocks, alone[k].blocks), k
                assert np.array_equal(result.map, alone[k].map), k


def run_fresh(script):
    """`script` in an interpreter of its own that has not used the module yet."""
    return subprocess.run([sys.executable, "-c", textwrap.dedent(script)], capture_output=True,
                          text=True, timeout=120, env=os.environ | {"SAMPLES": str(SAMPLES)})


def test_first_use_from_four_threads_at_once_finishes():
    process = run_fresh("""
        import os, threading
        import stereo_disparity
        start = threading.Barrier(4)
        shapes = []
        def first_use():
            start.wait()
            picture = stereo_disparity.read_picture(os.environ["SAMPLES"] + "/left.jpg")
            shapes.append(stereo_disparity.compute(picture, picture, threads=1).map.shape)
        threads = [threading.Thread(target=first_use) for _ in range(4)]
        for t in threads: t.start()
        for t in threads: t.join()
        print(len(set(shapes)), len(shapes))
        """)
    assert process.returncode == 0, process.stderr
    assert process.stdout.split() == ["1", "4"]


def test_pictures_read_and_written_on_threads_that_end_leave_a_clean_exit(tmp_path):
    for importer in ("main", "thread"):
        process = run_fresh(f"""
            import os, threading
            out = {str(tmp_path)!r}
            def work(k):
                import stereo_disparity
                picture = stereo_disparity.read_picture(os.environ["SAMPLES"] + "/left.jpg")
                stereo_disparity.write_picture(f"{{out}}/{{k}}.png", picture)
                stereo_disparity.write_picture(f"{{out}}/{{k}}.bmp", picture)
            if {importer!r} == "main":
                import stereo_disparity
            threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
            for t in threads: t.start()
            for t in threads: t.join()
            """)
        assert (process.returncode, process.stderr) == (0, ""), importer
        assert len(list(tmp_path.iterdir())) == 8
