// Loads the game: game.js (Emscripten's, which defines the factory bgzGame)
// and its wasm. Over the network the two come side by side, the wasm
// compiled as it streams in; from disk (where the browser fetches nothing)
// the wasm comes in a script of its own first (game-wasm.js).
import { overNetwork } from "./side_note.js";

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = src;
    script.onload = resolve;
    script.onerror = reject;
    document.body.appendChild(script);
  });
}

// The wasm, compiled as it streams in, its bytes counted on the way
// (progress(loaded, total); total is what the server sent, compressed or
// not). A server that does not call it wasm gets it compiled whole.
async function instantiate(imports, progress) {
  const response = await fetch("game.wasm");
  if (!response.ok) throw new Error("game.wasm: " + response.status);
  const total = Number(response.headers.get("Content-Length")) || 0;
  let loaded = 0;
  const counted = new TransformStream({
    transform(chunk, out) {
      loaded += chunk.length;
      progress(loaded, total);
      out.enqueue(chunk);
    },
  });
  const streamed = new Response(response.body.pipeThrough(counted), { headers: { "Content-Type": "application/wasm" } });
  try {
    return await WebAssembly.instantiateStreaming(streamed, imports);
  } catch (e) {
    const bytes = await (await fetch("game.wasm")).arrayBuffer();
    return WebAssembly.instantiate(bytes, imports);
  }
}

function wasmFromScript() {
  const text = atob(window.bgzWasm);
  window.bgzWasm = null;
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Starts the game with settings (Emscripten's module settings); how:
// { progress(loaded, total), loaded(), failed() }.
export async function loadGame(settings, how) {
  try {
    if (overNetwork) {
      settings.instantiateWasm = (imports, receive) => {
        instantiate(imports, how.progress).then((r) => receive(r.instance, r.module), () => how.failed());
        return {};  // the exports come later, through receive
      };
    } else {
      await loadScript("game-wasm.js");
      settings.wasmBinary = wasmFromScript();
    }
    await loadScript("game.js");
  } catch (e) {
    how.failed();
    return;
  }
  how.loaded();
  window.bgzGame(settings);
}
