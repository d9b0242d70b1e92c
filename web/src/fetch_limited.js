// The body of url, at most its first maxBytes (the rest is never read);
// null on any failure. The time limit covers the whole request, body
// included.
export async function fetchLimited(url, timeoutMs, maxBytes) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  try {
    const response = await fetch(url, { signal: abort.signal, cache: "no-store", credentials: "omit" });
    if (!response.ok || !response.body) return null;
    const reader = response.body.getReader();
    const body = new Uint8Array(maxBytes);
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      const part = value.subarray(0, maxBytes - length);
      body.set(part, length);
      length += part.length;
      if (length >= maxBytes) {
        reader.cancel().catch(() => {});
        break;
      }
    }
    return body.subarray(0, length);
  } catch (e) {
    return null;
  } finally {
    clearTimeout(timer);
    abort.abort();
  }
}
