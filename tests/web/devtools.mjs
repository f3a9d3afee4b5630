// Headless Chromium driven over the DevTools protocol through its pipe (no socket, no npm package).
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// Starts Chromium with --remote-debugging-pipe: it reads commands from its descriptor 3 and
// writes answers and events to its descriptor 4, each message JSON ended by a NUL byte; more
// are further command-line switches.
export async function LaunchBrowser(executable, { width = 1024, height = 768, more = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "pathloom-chromium-"));
  const args = [
    "--headless=new", "--remote-debugging-pipe", `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`, "--no-first-run", "--no-default-browser-check",
    "--disable-extensions", "--disable-background-networking", "--disable-sync",
    "--disable-component-update", "--mute-audio", "--disable-gpu",
    // Containers often give /dev/shm only 64 MB, too little for Chromium's shared memory.
    "--disable-dev-shm-usage", ...more, "about:blank",
  ];
  // Chromium's sandbox cannot start for root (CI containers run as root).
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const child = spawn(executable, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
  let log = "";
  child.stderr.on("data", (chunk) => { log = (log + chunk).slice(-4000); });
  const browser = new Browser(child, profile, () => log);
  await browser.send("Browser.getVersion");
  return browser;
}

class Browser {
  constructor(child, profile, log) {
    this.child = child;
    this.profile = profile;
    this.log = log;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.exited = new Promise((resolve) => child.once("exit", resolve));
    let buffered = "";
    child.stdio[4].on("data", (chunk) => {
      buffered += chunk.toString("utf8");
      for (let end; (end = buffered.indexOf("\0")) >= 0;) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
    child.once("exit", (code) => {
      for (const { reject } of this.pending.values()) {
        reject(new Error(`Chromium ended (status ${code}):\n${this.log()}`));
      }
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) {
        waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      } else {
        waiting.resolve(message.result);
      }
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  // Sends one command (to a page when sessionId is given) and resolves to its result.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // Calls listener(params, sessionId) for every event of that name.
  on(method, listener) {
    this.listeners.push((message) => {
      if (message.method === method) listener(message.params, message.sessionId);
    });
  }

  // A new tab, attached: its commands go through page.send. An isolated one has a browser
  // context of its own (as a first-time visitor: no cache, no service worker, no storage),
  // which page.close() ends with it.
  async openPage(isolated = false) {
    const { browserContextId } = isolated ? await this.send("Target.createBrowserContext") : {};
    const { targetId } = await this.send("Target.createTarget",
      { url: "about:blank", browserContextId });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    return {
      targetId,
      sessionId,
      close: () => isolated ? this.send("Target.disposeBrowserContext", { browserContextId })
        : this.send("Target.closeTarget", { targetId }),
      send: (method, params) => this.send(method, params, sessionId),
      // The value of a JavaScript expression in the page (promises awaited).
      evaluate: async (expression) => {
        const { result, exceptionDetails } = await this.send("Runtime.evaluate",
          { expression, returnByValue: true, awaitPromise: true }, sessionId);
        if (exceptionDetails) {
          throw new Error(`in the page: ${exceptionDetails.exception?.description ??
            exceptionDetails.text}`);
        }
        return result.value;
      },
    };
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), this.exited]);
    } catch {
      // Already gone.
    }
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
    await this.exited;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true });
  }
}
