// Extension catalog speed goals: the guarded scan and the record decode of a 256 KiB page at the
// depth limit (each half on its own, at least 50 MB/s), parsing a 128-row page answer (under
// 2 ms), a cache save at the limits (64 entries, 2 MiB; under 20 ms) and loading the newest of
// ten revisions of a lookup (under 2 ms).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/services/extensions/extension_catalog_cache.h"
#include "core/services/extensions/extension_catalog_repository.h"
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"

namespace {

using namespace velnor;

// Spliced unquoted into the rows and the page's tail, so it has to stay a complete JSON object.
const std::string kProvenance = R"({"verified_at":"2026-01-02T03:04:05Z","revision":3})";

// One row of a page, made unique by i in its plugin_id. padding goes in as raw JSON, not as a
// string, so it must be a valid value by itself, such as 0 or [[1]].
std::string row(int i, const std::string& padding) {
    return R"({"plugin_id":"plugin-)" + std::to_string(i) +
           R"(","display_name":"Plugin","summary":"Drafts things","package_kind":"declarative_manifest","lifecycle":"active","source":"system","extra":)" +
           padding + R"(,"provenance":)" + kProvenance + "}";
}

// Rows carry an ignored member nested to the depth limit, and the page is filled to 256 KiB.
std::string pageAtLimit() {
    // The 28 arrays sit inside the page object, the rows array and the row object, which makes 31
    // nested containers around the number. Another wrapper in row() or in the page deepens it, so
    // this count must change with them.
    std::string nested = "1";
    for (int depth = 0; depth < 28; ++depth)
        nested = "[" + nested + "]";
    std::string rows;
    int i = 0;
    const std::string tail = R"(],"provenance":)" + kProvenance + "}";
    while (true) {
        std::string next = (i ? "," : "") + row(i, nested);
        // Tests the size before appending, so a row that would not fit is dropped whole and the
        // JSON stays well formed. The opening {"rows":[ takes 9 bytes and 11 are counted, so the
        // body ends at least 2 bytes under the bound and the unsigned subtraction for room below
        // cannot wrap.
        if (11 + rows.size() + next.size() + tail.size() >
                ExtensionCatalogWire::maximumResponseBytes ||
            i == static_cast<int>(ExtensionCatalogWire::maximumRows))
            break;
        rows += next;
        ++i;
    }
    std::string body = R"({"rows":[)" + rows + tail;
    // Pad with a long ignored string to reach the bound exactly.
    const std::size_t room = ExtensionCatalogWire::maximumResponseBytes - body.size();
    // The member's own characters take 9 bytes, 7 before the filler and 2 after it, so room - 9
    // letters fill the gap: with room 100, 91 letters and 9 bytes of syntax. With room at 10 or
    // less nothing is added and the page stays that much short. Position 1 is just after the
    // opening brace, hence the trailing comma.
    if (room > 10)
        body.insert(1, R"("pad":")" + std::string(room - 9, 'p') + R"(",)");
    return body;
}

void BM_GuardedScan(benchmark::State& state) {
    const std::string body = pageAtLimit();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExtensionCatalogWire::parseGuarded(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_GuardedScan);

void BM_RecordDecode(benchmark::State& state) {
    const std::string body = pageAtLimit();
    // Parsed once outside the loop, so the scan's cost stays out of the decode's time.
    const JsonDocument document = ExtensionCatalogWire::parseGuarded(body);
    for (auto _ : state) {
        const JsonValue rows = *document.root().find("rows");
        std::vector<PluginPackageSummary> decoded;
        for (const JsonValue r : rows)
            decoded.push_back(PluginPackageSummary::decodeJson(r));
        benchmark::DoNotOptimize(decoded);
    }
    // Counts the whole page, filler included, as BM_GuardedScan does, so the two rates refer to
    // the same bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_RecordDecode);

void BM_ParsePage128Rows(benchmark::State& state) {
    std::string rows;
    for (int i = 0; i < 128; ++i)
        rows += (i ? "," : "") + row(i, "0");
    HttpResponse response{
        200, {}, R"({"rows":[)" + rows + R"(],"provenance":)" + kProvenance + "}"};
    const ExtensionCatalogQueryScope scope(ExtensionsTab::plugins, "", 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ExtensionCatalogRepository::parsePage<PluginPackageSummary>(
            response, scope, Timestamp{}));
    state.SetLabel("goal: under 2 ms");
}
BENCHMARK(BM_ParsePage128Rows)->Unit(benchmark::kMicrosecond);

// A cache on real files in a folder of its own. root, store and cache are declared in the order
// they need each other, since each initializer uses the one before. The process id in the folder's
// name keeps benchmark runs going on at the same time apart.
struct CacheAtLimits {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("velnor-bench-ext-" + std::to_string(::getpid()));
    std::shared_ptr<FileTenantCacheByteStore> store =
        std::make_shared<FileTenantCacheByteStore>(root);
    ExtensionCatalogCache cache{std::string(64, 'a'), TenantID<WorkspaceScope>(Uuid::random()), 1,
                                SymmetricKey::random(), store};
    // Removes the folder when a benchmark function returns, so the next one, which uses the same
    // path, starts with no entries left over.
    ~CacheAtLimits() { std::filesystem::remove_all(root); }
};

void BM_CacheSaveAtLimits(benchmark::State& state) {
    CacheAtLimits c;
    // 32 KiB values: 64 of them hold the 2 MiB total.
    const ExtensionCatalogQueryScope value(ExtensionsTab::plugins, std::string(24000, 'v'), 0);
    std::int64_t revision = 0;
    // Fills the cache with revisions 1 to 64 before timing starts. The counter carries on, so the
    // first timed save is revision 65: a new key meeting a full cache, not an overwrite of an
    // entry already there.
    for (int i = 0; i < 64; ++i)
        (void)c.cache.save(value, Timestamp{},
                           c.cache.key(ExtensionCacheResource::pluginsPage, "d", ++revision));
    for (auto _ : state)
        (void)c.cache.save(value, Timestamp{},
                           c.cache.key(ExtensionCacheResource::pluginsPage, "d", ++revision));
    state.SetLabel("goal: under 20 ms");
}
BENCHMARK(BM_CacheSaveAtLimits)->Unit(benchmark::kMillisecond);

void BM_CacheLoadNewestOfTen(benchmark::State& state) {
    CacheAtLimits c;
    const ExtensionCatalogQueryScope value(ExtensionsTab::plugins, std::string(4000, 'v'), 0);
    // The ten entries share resource and name and differ only in revision, so they are all
    // candidates for the one lookup below.
    for (int revision = 1; revision <= 10; ++revision)
        (void)c.cache.save(value, Timestamp{},
                           c.cache.key(ExtensionCacheResource::pluginsPage, "d", revision));
    // Names no revision, which leaves load to find the newest, here 10. The type given to load has
    // to be the one that was saved.
    const ExtensionCacheLookup lookup{ExtensionCacheResource::pluginsPage, "d"};
    for (auto _ : state)
        benchmark::DoNotOptimize(c.cache.load<ExtensionCatalogQueryScope>(lookup));
    // The label only prints the goal beside the result; a slower run does not fail.
    state.SetLabel("goal: under 2 ms");
}
BENCHMARK(BM_CacheLoadNewestOfTen)->Unit(benchmark::kMicrosecond);

}  // namespace
