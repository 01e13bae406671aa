// make_results: writes a large, realistic results folder for benchmarks.
//
//   make_results <folder> [clusters=1000000] [files=10] [lanes=8] [fovs_per_lane=25] [seed=1]
//                [--varied N]
//
// The clusters are spread over lanes x fields of view (datasets named "Chip1_LaneB3_FOV12"),
// the datasets over the files in blocks, with per-cluster shape metrics, counts in three
// channels and a True/False positivity per channel. About one dataset in 40 holds a repeated
// acquisition: half of its clusters carry a second "dataset id". Output is deterministic for a
// given seed.
//
// --varied N makes the folder look like a real experiment rather than a load test: the fields
// of view hold different numbers of clusters (0.5 to 1.5 times the mean), and every group of N
// neighbouring lanes (the replicates of one sample) has its own chance of positivity per
// channel, so that samples differ in their biotypes. Without it every field of view holds the
// same number of clusters and every lane the same chances.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

void put(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void put(std::string& out, long long v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

long long arg(int argc, char** argv, int i, long long fallback) {
    return argc > i ? std::atoll(argv[i]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    long long varied = 0;  // lanes per sample with --varied; 0: uniform
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--varied" && i + 1 < argc) varied = std::max(1LL, std::atoll(argv[++i]));
        else args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: make_results <folder> [clusters] [files] [lanes] [fovs_per_lane] [seed] [--varied N]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const long long clusters = arg(argc, argv, 2, 1000000);
    const long long files = std::max(1LL, arg(argc, argv, 3, 10));
    const long long lanes = std::max(1LL, arg(argc, argv, 4, 8));
    const long long fovs = std::max(1LL, arg(argc, argv, 5, 25));
    std::mt19937_64 rng(static_cast<unsigned long long>(arg(argc, argv, 6, 1)));
    std::filesystem::create_directories(folder);

    struct Dataset {
        std::string name;
        long long id;
        bool repeated;
    };
    std::vector<Dataset> datasets;
    const char* rows = "ABCDEFGH";
    for (long long l = 0; l < lanes; ++l)
        for (long long f = 1; f <= fovs; ++f) {
            std::string name = "Chip" + std::to_string(1 + l / 8) + "_Lane" + rows[l % 8] +
                               std::to_string(1 + l / 8) + "_FOV" + std::to_string(f);
            datasets.push_back({name, 1000 + static_cast<long long>(datasets.size()) * 3,
                                (datasets.size() % 40) == 17});
        }
    const long long per_dataset = clusters / static_cast<long long>(datasets.size());
    long long extra = clusters % static_cast<long long>(datasets.size());

    // --varied: clusters per field of view and chances of positivity per sample, from a
    // generator of their own so that the uniform folders stay as they were.
    std::vector<long long> varied_counts;
    std::vector<std::array<double, 3>> lane_chances;
    if (varied > 0) {
        std::mt19937_64 vrng(static_cast<unsigned long long>(arg(argc, argv, 6, 1)) + 7919);
        std::uniform_real_distribution<double> vunit(0.0, 1.0);
        std::vector<double> weight(datasets.size());
        double total = 0;
        for (double& w : weight) total += (w = 0.5 + vunit(vrng));
        long long given = 0;
        for (double w : weight) given += varied_counts.emplace_back(std::llround(clusters * w / total));
        varied_counts.back() = std::max(0LL, varied_counts.back() + clusters - given);
        std::array<double, 3> chances{};
        for (long long l = 0; l < lanes; ++l) {
            if (l % varied == 0)
                chances = {0.25 + 0.6 * vunit(vrng), 0.1 + 0.5 * vunit(vrng), 0.05 + 0.45 * vunit(vrng)};
            lane_chances.push_back(chances);
        }
    }

    std::normal_distribution<double> norm(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::lognormal_distribution<double> locs(3.6, 0.45);

    const char* header =
        "dataset,dataset id,Cluster ID,X (nm),Y (nm),Number of localisations,Skew,Circularity,"
        "Density (nm^-2),Area (nm^2),Discretised area (nm^2),Radius of gyration (nm),Length (nm),"
        "Counts in Channel 0,Counts in Channel 1,Counts in Channel 2,Positivity in Channel 0,"
        "Positivity in Channel 1,Positivity in Channel 2\n";

    const std::size_t per_file = (datasets.size() + static_cast<std::size_t>(files) - 1) / static_cast<std::size_t>(files);
    long long written = 0;
    for (long long fi = 0; fi < files; ++fi) {
        std::string out = header;
        const std::size_t first = static_cast<std::size_t>(fi) * per_file;
        const std::size_t last = std::min(datasets.size(), first + per_file);
        for (std::size_t d = first; d < last; ++d) {
            const Dataset& ds = datasets[d];
            long long n = per_dataset + (extra > 0 ? 1 : 0);
            if (extra > 0) --extra;
            if (varied > 0) n = varied_counts[d];
            const std::size_t lane = d / static_cast<std::size_t>(fovs);
            for (long long c = 0; c < n; ++c) {
                const long long id = (ds.repeated && c >= n / 2) ? ds.id + 1 : ds.id;
                const long long nloc = std::max(5LL, std::llround(locs(rng)));
                const double radius = 18.0 + 6.0 * unit(rng) + 0.05 * static_cast<double>(nloc);
                const double area = M_PI * radius * radius * (0.8 + 0.4 * unit(rng));
                const double disc = std::round(area / 100.0) * 100.0;
                double p[3] = {0.55, 0.35, 0.25};
                if (varied > 0) std::copy(lane_chances[lane].begin(), lane_chances[lane].end(), p);
                bool pos[3];
                long long counts[3];
                long long left = nloc;
                for (int ch = 0; ch < 3; ++ch) {
                    pos[ch] = unit(rng) < p[ch];
                    counts[ch] = pos[ch] ? std::max(1LL, static_cast<long long>(left * (0.3 + 0.4 * unit(rng)))) : 0;
                    if (ch < 2) left = std::max(0LL, left - counts[ch]);
                }
                out += ds.name;
                out += ',';
                put(out, id);
                out += ',';
                put(out, c + 1);
                out += ',';
                put(out, 25000.0 * unit(rng));
                out += ',';
                put(out, 25000.0 * unit(rng));
                out += ',';
                put(out, nloc);
                out += ',';
                put(out, 0.6 * norm(rng));
                out += ',';
                put(out, std::clamp(0.8 + 0.1 * norm(rng), 0.05, 1.0));
                out += ',';
                put(out, static_cast<double>(nloc) / area);
                out += ',';
                put(out, area);
                out += ',';
                put(out, disc);
                out += ',';
                put(out, radius * (0.55 + 0.05 * unit(rng)));
                out += ',';
                put(out, 2.0 * radius * (1.0 + 0.3 * unit(rng)));
                for (int ch = 0; ch < 3; ++ch) {
                    out += ',';
                    put(out, counts[ch]);
                }
                for (int ch = 0; ch < 3; ++ch) out += pos[ch] ? ",True" : ",False";
                out += '\n';
                ++written;
            }
        }
        const std::filesystem::path file = folder / ("batch" + std::to_string(fi + 1) + "_results_batch.csv");
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
            std::fprintf(stderr, "make_results: cannot write %s\n", file.c_str());
            return 1;
        }
        std::fclose(f);
    }
    std::printf("%lld clusters, %zu datasets, %lld files in %s\n", written, datasets.size(), files,
                folder.c_str());
    return 0;
}
