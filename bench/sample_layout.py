"""Where things lie on a sample disk (made by make-sample-disk, volume at sector 2048, 4 KiB clusters):
a record's data clusters as The Sleuth Kit lists them, and the deleted files' extents the maker wrote down."""
import subprocess

START = 2048 * 512
CLUSTER = 4096


def data_clusters(disk, record):
    out = subprocess.run(['istat', '-o', '2048', disk, str(record)], capture_output=True, text=True).stdout
    data = out[out.index('Type: $DATA (128-'):].split('\n', 1)[1]
    clusters = []
    for word in data.split():
        if word == 'Type:':
            break
        clusters.append(int(word))
    return clusters


def deleted_extents(disk):
    """(record, first cluster, clusters) of every extent of every deleted file."""
    deleted = set(line.split('\t')[1] for line in open(disk + '.manifest.tsv') if line.startswith('1\t'))
    extents = [line.split('\t') for line in open(disk + '.extents').read().splitlines()[1:]]
    return [(int(r), int(lcn), int(n)) for r, lcn, n in extents if r in deleted]
