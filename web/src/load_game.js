// Loads the game: game.js (Emscripten's, which defines the factory bgzGame)
// and its wasm. Over the network the two come side by side, the wasm
// compiled as it streams in; from disk (where the browser fetches nothing)
// the wasm comes in a script of its own first (game-wasm.js).
import { loadScript } from "./load_script.js";
import { overNetwork } from "./side_note.js";

// The wasm, compiled as it streams in, its bytes counted on the way
// (progress(loaded): the wasm's own bytes, however the server compresses
// them). A server that does not call it wasm gets it compiled whole. It
// needs nothing of the game's script, so it starts at once.
async function compile(progress) {
  const response = await fetch("game.wasm");
  if (!response.ok) throw new Error("game.wasm: " + response.status);
  let loaded = 0;
  const counted = new TransformStream({
    transform(chunk, out) {
      loaded += chunk.length;
      progress(loaded);
      out.enqueue(chunk);
    },
  });
  const streamed = new Response(response.body.pipeThrough(counted), { headers: { "Content-Type": "application/wasm" } });
  try {
    return await WebAssembly.compileStreaming(streamed);
  } catch (e) {
    return WebAssembly.compile(await (await fetch("game.wasm")).arrayBuffer());
  }
}

function wasmFromScript() {
  const text = atob(window.bgzWasm);
  window.bgzWasm = null;
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Starts the game with settings (Emscripten's module settings) once the
// promise how.before has resolved; how:
// { progress(loaded), before, loaded(), failed() }. The game has
// arrived (loaded()) once its script and its wasm are both there.
export async function loadGame(settings, how) {
  let compiled = null;
  try {
    if (overNetwork) {
      compiled = compile(how.progress);
      compiled.catch(() => {});  // told below
      settings.instantiateWasm = (imports, receive) => {
        compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch(() => how.failed());
        return {};  // the exports come later, through receive
      };
    } else {
      await loadScript("game-wasm.js");
      settings.wasmBinary = wasmFromScript();
    }
    await loadScript("game.js");
    await how.before;
    await compiled;
  } catch (e) {
    how.failed();
    return;
  }
  how.loaded();
  window.bgzGame(settings);
}
