-- wrk script of the inbound webhook load run: each wrk thread sends its own file of pre-signed,
-- distinct requests (written by the harness), each exactly once. A thread that runs out asks for
-- a path that answers 404, so running short shows as non-2xx answers instead of a replay.

local threadCount = 0

function setup(thread)
  threadCount = threadCount + 1
  thread:set("id", threadCount)
end

function init(args)
  local folder = os.getenv("VELNOR_LOAD_REQUESTS")
  requests = {}
  for line in io.lines(folder .. "/requests-" .. id .. ".tsv") do
    local stamp, signature, body = line:match("^([^\t]*)\t([^\t]*)\t(.*)$")
    requests[#requests + 1] = wrk.format("POST", "/inbound/imessage", {
      ["Content-Type"] = "application/json",
      ["X-Velnor-Timestamp"] = stamp,
      ["X-Velnor-Signature"] = signature,
    }, body)
  end
  nextRequest = 0
end

function request()
  nextRequest = nextRequest + 1
  if nextRequest > #requests then
    return wrk.format("GET", "/requests-exhausted")
  end
  return requests[nextRequest]
end

function done(summary, latency, requests)
  io.write(string.format(
    "RESULT requests=%d duration_us=%d connect_errors=%d read_errors=%d write_errors=%d " ..
    "timeouts=%d non_2xx=%d p50_us=%d p99_us=%d max_us=%d\n",
    summary.requests, summary.duration, summary.errors.connect, summary.errors.read,
    summary.errors.write, summary.errors.timeout, summary.errors.status,
    latency:percentile(50), latency:percentile(99), latency.max))
end
